/*
 * Builds the start-up picture as two stay-on-top splash windows, a plain light backdrop and the
 * composed image. The constructor does all the drawing, putting optional logos and captions on a
 * copy of the image at full size before scaling it, and already shows the backdrop. The image
 * window appears with showSplashScreens(), and closeSplashScreens() closes both without deleting
 * them.
 */
#include "app/splashscreenhelper.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QSplashScreen>

namespace {
void setHints(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // HighQualityAntialiasing is a no-op in this toolkit version; Antialiasing covers it.
}
} // namespace

SplashScreenHelper::SplashScreenHelper(QPixmap *image, int halfWidth, int halfHeight, const QString &logoPath1,
                                       const QString &logoPath2, const QString &caption1, const QString &caption2)
    : m_halfWidth(halfWidth)
    , m_halfHeight(halfHeight)
    , m_image(image)
    , m_logoPath1(logoPath1)
    , m_logoPath2(logoPath2)
    , m_caption1(caption1)
    , m_caption2(caption2)
{
    QPixmap backdrop(m_halfWidth, m_halfHeight);
    // Painting detaches this implicitly shared copy, so the caller's pixmap keeps its pixels; a
    // null pointer becomes a null pixmap.
    QPixmap working = m_image ? *m_image : QPixmap();
    const int w = working.width();
    const int h = working.height();

    {
        QPainter backPainter(&backdrop);
        setHints(backPainter);
        backPainter.fillRect(backdrop.rect(), QColor(QStringLiteral("#fcfcfc")));
    }

    // A null image cannot be painted on; the splash then shows an empty picture.
    if (!working.isNull()) {
        QPainter painter(&working);
        setHints(painter);
        // Positions and sizes are fractions of the unscaled image: at 1920x1080 the box is 288x162
        // and the first logo starts at 480,43.
        const QSize logoBox(int(w * 0.15), int(h * 0.15));
        if (!m_logoPath1.isEmpty()) {
            const QPixmap logo = QPixmap(m_logoPath1).scaled(logoBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawPixmap(int(w * 0.25), int(h * 0.04), logo);
        }
        if (!m_logoPath2.isEmpty()) {
            const QPixmap logo = QPixmap(m_logoPath2).scaled(logoBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawPixmap(int(w * 0.08), int(h * 0.05), logo);
        }
        const QRect rect1(int(w * 0.05), int(h * 0.92), w / 2, int(h * 0.1));
        const QRect rect2(int(w * 0.9), int(h * 0.92), w / 2, int(h * 0.1));
        if (!m_caption1.isEmpty()) {
            QFont font = painter.font();
            // Measured in unscaled image pixels, so halving the image later shows this text at
            // about 17.
            font.setPixelSize(35);
            painter.setFont(font);
            painter.setPen(QColor(QStringLiteral("#48B0E5")));
            painter.drawText(rect1, Qt::AlignLeft | Qt::AlignTop, m_caption1);
        }
        if (!m_caption2.isEmpty()) {
            QFont font = painter.font();
            font.setPixelSize(50);
            painter.setFont(font);
            painter.setPen(QColor(QStringLiteral("#48B0E5")));
            painter.drawText(rect2, Qt::AlignLeft | Qt::AlignTop, m_caption2);
        }
        painter.end();
    }

    m_backdropSplash = new QSplashScreen(backdrop, Qt::WindowStaysOnTopHint);
    // A disabled widget gets no mouse presses, which would otherwise make QSplashScreen hide
    // itself.
    m_backdropSplash->setEnabled(false);
    m_backdropSplash->show();

    // The aspect ratio is kept, so a 1600x1200 image in a 960x540 box becomes 720x540.
    const QPixmap scaled = working.isNull()
                               ? QPixmap()
                               : working.scaled(m_halfWidth, m_halfHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_imageSplash = new QSplashScreen(scaled, Qt::WindowStaysOnTopHint);
    m_imageSplash->setEnabled(false);
}

void SplashScreenHelper::showSplashScreens()
{
    // Shown first so that the image window comes up above it.
    m_backdropSplash->show();
    m_imageSplash->show();
}

void SplashScreenHelper::closeSplashScreens()
{
    m_imageSplash->close();
    m_backdropSplash->close();
}
