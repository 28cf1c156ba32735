// Which renderer the station draws with, by the GL_RENDERER string of the OpenGL it finds.
#include "app/scenegraphchoice.h"

#include <QtTest>

using SceneGraphChoice::Renderer;

// A table-driven test: each row gives a renderer string and whether software drawing is expected,
// and forGlRenderer() runs once per row.
class TestSceneGraphChoice : public QObject
{
    Q_OBJECT
private slots:
    void forGlRenderer_data();
    void forGlRenderer();
};

void TestSceneGraphChoice::forGlRenderer_data()
{
    QTest::addColumn<QString>("glRenderer");
    QTest::addColumn<bool>("software");

    // Rasterisers on the CPU: OpenGL there costs more than the software renderer.
    QTest::newRow("Mesa llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("old Gallium llvmpipe") << "Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)" << true;
    QTest::newRow("softpipe") << "softpipe" << true;
    QTest::newRow("Gallium softpipe") << "Gallium 0.4 on softpipe" << true;
    QTest::newRow("swrast") << "Mesa swrast" << true;
    QTest::newRow("classic software rasterizer") << "Software Rasterizer" << true;
    QTest::newRow("OSMesa") << "Mesa OffScreen" << true;
    // Begins like the "zink on a GPU" row below, yet expects the opposite. The prefix names only
    // the translation layer, so the answer has to come from the device named in the brackets.
    QTest::newRow("zink on lavapipe") << "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))" << true;
    // The same holds for D3D12: this device gives software, the NVIDIA one below does not.
    QTest::newRow("WSL without GPU") << "D3D12 (Microsoft Basic Render Driver)" << true;
    QTest::newRow("Windows GDI") << "GDI Generic" << true;
    QTest::newRow("Apple fallback") << "Apple Software Renderer" << true;
    // Matching must ignore case.
    QTest::newRow("upper case") << "LLVMPIPE (LLVM 16.0.0, 256 BITS)" << true;
    QTest::newRow("no context") << "" << true;
    // Blanks alone name no GPU, so they must not select OpenGL.
    QTest::newRow("blank") << "   " << true;

    // A GPU keeps OpenGL, also where its name carries "LLVM" (Mesa's radeonsi compiler).
    QTest::newRow("AMD radeonsi") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)" << false;
    QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    QTest::newRow("NVIDIA") << "NVIDIA GeForce RTX 3080/PCIe/SSE2" << false;
    QTest::newRow("virtio GPU") << "virgl (Intel(R) UHD Graphics 630 (CFL GT2))" << false;
    QTest::newRow("VMware host GPU") << "SVGA3D; build: RELEASE;  LLVM;" << false;
    QTest::newRow("WSL with GPU") << "D3D12 (NVIDIA GeForce GTX 1660 SUPER)" << false;
    QTest::newRow("zink on a GPU") << "zink Vulkan 1.3(AMD Radeon RX 6600 (RADV NAVI23) (MESA_RADV))" << false;
    QTest::newRow("Apple GPU") << "Apple M1" << false;
}

void TestSceneGraphChoice::forGlRenderer()
{
    QFETCH(QString, glRenderer);
    QFETCH(bool, software);
    // Reduces the result to a yes or no, so a value other than Software satisfies the GPU rows.
    QCOMPARE(SceneGraphChoice::forGlRenderer(glRenderer) == Renderer::Software, software);
}

// Runs without an application object, so the function must work before one exists.
QTEST_APPLESS_MAIN(TestSceneGraphChoice)
#include "tst_scenegraphchoice.moc"
