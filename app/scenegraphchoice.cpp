#include "app/scenegraphchoice.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

Q_LOGGING_CATEGORY(lcSceneGraph, "vantrel.scenegraph")

namespace SceneGraphChoice {

Renderer forGlRenderer(const QString &glRenderer)
{
    const QString name = glRenderer.trimmed().toLower();
    if (name.isEmpty())
        return Renderer::Software;
    // Rasterisers that run on the CPU, as their drivers name themselves: Mesa's llvmpipe,
    // softpipe, swrast and OSMesa (also behind "Gallium 0.4 on ..." and zink on lavapipe),
    // Windows' GDI and WARP (WSL's D3D12 on "Microsoft Basic Render Driver"), Apple's fallback.
    static const char *const software[] = {
        "llvmpipe",       "softpipe",         "swrast",          "software rasterizer",
        "lavapipe",       "mesa offscreen",   "gdi generic",     "microsoft basic render driver",
        "apple software renderer",
    };
    for (const char *token : software) {
        if (name.contains(QLatin1String(token)))
            return Renderer::Software;
    }
    return Renderer::OpenGL;
}

namespace {

// The software renderer draws a frame for every update request, and a map item laid out while a
// frame is drawn asks for one more: without a pause to gather them, each published position cost
// two frames. Requests within this time share one frame (at most 29 a second, the display rate of
// the fly view).
constexpr int kSoftwareFrameMs = 34;

void capSoftwareFrames()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", QByteArray::number(kSoftwareFrameMs));
}

} // namespace

QString choose()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        qCInfo(lcSceneGraph) << "SceneGraphChoice: QT_QUICK_BACKEND set, renderer left to it";
        if (chosenBackend() == QLatin1String("software"))
            capSoftwareFrames();
        return QString();
    }
    QString renderer;
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (context.create() && surface.isValid() && context.makeCurrent(&surface)) {
        const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
        renderer = text ? QString::fromLatin1(text) : QString();
        context.doneCurrent();
    }
    if (forGlRenderer(renderer) == Renderer::Software) {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        capSoftwareFrames();
        qCInfo(lcSceneGraph).noquote() << "SceneGraphChoice: OpenGL renderer"
                                       << (renderer.isEmpty() ? QStringLiteral("(none)") : renderer)
                                       << "draws on the CPU, using the Qt Quick software renderer";
    } else {
        qCInfo(lcSceneGraph).noquote() << "SceneGraphChoice: drawing with OpenGL on" << renderer;
    }
    return renderer;
}

QString chosenBackend()
{
    const QString requested = qEnvironmentVariable("QT_QUICK_BACKEND");
    if (requested == QLatin1String("softwarecontext"))
        return QStringLiteral("software");
    if (!requested.isEmpty())
        return requested;
    const QString backend = QQuickWindow::sceneGraphBackend();
    return backend.isEmpty() ? QStringLiteral("opengl") : backend;
}

} // namespace SceneGraphChoice
