#ifndef SCENEGRAPHCHOICE_H
#define SCENEGRAPHCHOICE_H

#include <QString>

// Which renderer draws the pages. OpenGL only pays where a GPU runs it: on a software rasteriser
// (Mesa's llvmpipe on a machine without GPU, a remote desktop, a virtual machine) OpenGL costs a
// core per redrawn map, while Qt Quick's software renderer draws the same pages for a few percent.
namespace SceneGraphChoice {

enum class Renderer { OpenGL, Software };

// The renderer for an OpenGL context whose GL_RENDERER string is `glRenderer`; an empty string
// stands for no usable OpenGL context.
Renderer forGlRenderer(const QString &glRenderer);

// Probes OpenGL and sets the scene graph backend of every window made after it, unless
// QT_QUICK_BACKEND already names one. Runs after the application object exists and before the
// first Qt Quick window. Returns the GL_RENDERER string found (empty without OpenGL).
QString choose();

// The backend the windows of this process use: "software" or "opengl".
QString chosenBackend();

} // namespace SceneGraphChoice

#endif // SCENEGRAPHCHOICE_H
