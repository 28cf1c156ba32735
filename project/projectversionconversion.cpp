/*
 * The first getInstance call builds the shared holder; later calls return the same one.
 */
#include "project/projectversionconversion.h"

ProjectVersionConversion::ProjectVersionConversion(QObject *parent) : QObject(parent) {}

ProjectVersionConversion *ProjectVersionConversion::getInstance()
{
    static ProjectVersionConversion *instance = new ProjectVersionConversion();
    return instance;
}
