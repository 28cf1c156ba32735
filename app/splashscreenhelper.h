#ifndef SPLASHSCREENHELPER_H
#define SPLASHSCREENHELPER_H

#include <QPixmap>
#include <QString>

class QSplashScreen;

// Composes and shows the start-up splash: a light backdrop of the given size with the splash
// image, scaled to fit the same size, on top of it. Used by main only.
class SplashScreenHelper
{
public:
    SplashScreenHelper(QPixmap *image, int halfWidth, int halfHeight, const QString &logoPath1,
                       const QString &logoPath2, const QString &caption1, const QString &caption2);

    void showSplashScreens();
    void closeSplashScreens();

    // For checks of the composition.
    QSplashScreen *backdropSplash() const { return m_backdropSplash; }
    QSplashScreen *imageSplash() const { return m_imageSplash; }

private:
    int m_halfWidth;
    int m_halfHeight;
    QSplashScreen *m_backdropSplash = nullptr;
    QSplashScreen *m_imageSplash = nullptr;
    QPixmap *m_image;
    QString m_logoPath1;
    QString m_logoPath2;
    QString m_caption1;
    QString m_caption2;
};

#endif // SPLASHSCREENHELPER_H
