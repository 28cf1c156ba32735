/*
 * Creates the single shared instance on first use and never deletes it.
 */
#include "mission/filemissionopen.h"

FileMissionOpen::FileMissionOpen(QObject *parent) : QObject(parent) {}

FileMissionOpen *FileMissionOpen::getInstance()
{
    static FileMissionOpen *instance = new FileMissionOpen();
    return instance;
}
