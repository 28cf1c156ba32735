#ifndef AIRFRAME_H
#define AIRFRAME_H

#include "link/readdatabase.h"

#include <QObject>
#include <QStringList>

// Write side of the airframe page: FRAME_CLASS and FRAME_TYPE, and whether a frame class was written while
// the link was open. The page's two lists go through the label/code tables below in both directions.
class AirFrame : public QObject
{
    Q_OBJECT
public:
    explicit AirFrame(QObject *parent = nullptr);

    Q_INVOKABLE void setAirframeClass(float airframeClass);
    Q_INVOKABLE void setAirframeType(float airframeType);
    Q_INVOKABLE int getAirFrameStatus() const { return m_airframeStatus; }

    // The "Class" and "Type" lists; the code of a position, or -1; the position of a code, or -1.
    Q_INVOKABLE QStringList airframeClassLabels() const;
    Q_INVOKABLE int airframeClassCode(int position) const;
    Q_INVOKABLE int airframeClassPosition(int code) const;
    Q_INVOKABLE QStringList airframeTypeLabels() const;
    Q_INVOKABLE int airframeTypeCode(int position) const;
    Q_INVOKABLE int airframeTypePosition(int code) const;
    // The page's update: the class, then the type, or on a plane firmware VTOL enabled instead of a type.
    // Nothing is written with the link closed or for a position outside the lists (false).
    Q_INVOKABLE bool applyAirframe(int classPosition, int typePosition);
    // The list positions of the vehicle's FRAME_CLASS and FRAME_TYPE; -1 when the cache has no known code.
    Q_INVOKABLE int currentClassPosition() const;
    Q_INVOKABLE int currentTypePosition() const;

private:
    int m_airframeStatus = 0;
    ReadDatabase m_readDatabase;
};

#endif // AIRFRAME_H
