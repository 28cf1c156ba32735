/*
 * Stores a row's starting values and lets its status icon be replaced later, announcing each
 * replacement to bound views.
 */
#include "camera/imagehelper.h"

ImageHelper::ImageHelper(int id, const QString &name, qlonglong size, int progress, const QString &status,
                         QObject *parent)
    : QObject(parent), m_id(id), m_progress(progress), m_name(name), m_status(status), m_size(size)
{
    emit imageStatusChanged();
}

void ImageHelper::setStatus(const QString &status)
{
    m_status = status;
    emit imageStatusChanged();
}
