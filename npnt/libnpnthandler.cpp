#include "npnt/libnpnthandler.h"

libNpntHandler::libNpntHandler(QObject *parent) : QObject(parent) {}

libNpntHandler::~libNpntHandler() = default;

int libNpntHandler::loadPAToRPAS()
{
    return 1;
}

void libNpntHandler::requestPermissionArtifact() {}

void libNpntHandler::requestDroneLogFile(const QString &) {}

void libNpntHandler::downloadReportPDF(const QString &) {}

void libNpntHandler::readPermissionArtifactsFromXmlFile(const QString &) {}
