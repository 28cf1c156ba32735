/*
 * Creates the one region of interest on first request and returns that same object afterwards.
 */
#include "mission/regionofinterest.h"

RegionOfInterest::RegionOfInterest(QObject *parent)
    : QObject(parent)
{
}

RegionOfInterest *RegionOfInterest::getInstance()
{
    static RegionOfInterest *instance = new RegionOfInterest();
    return instance;
}
