/*
 * Provides one shared object, made on first request, that logs slider values it receives.
 */
#include "app/slider.h"

#include <QDebug>

Slider::Slider(QObject *parent)
    : QObject(parent)
{
}

Slider *Slider::getInstance()
{
    static Slider *instance = new Slider();
    return instance;
}

void Slider::startslider(int value)
{
    qDebug() << "value:" << value;
}
