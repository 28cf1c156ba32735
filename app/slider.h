#ifndef SLIDER_H
#define SLIDER_H

#include <QObject>

// QML helper singleton; two documents import its module without calling it.
class Slider : public QObject
{
    Q_OBJECT
public:
    static Slider *getInstance();

    Q_INVOKABLE void startslider(int value);

private:
    explicit Slider(QObject *parent = nullptr);
};

#endif // SLIDER_H
