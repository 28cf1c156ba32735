#ifndef APP_WORKSPACESERVICES_H
#define APP_WORKSPACESERVICES_H

// The station's side of what the workspace (project/) and the cloud client (cloud/) tell the
// subsystems above them; app/compositionroot.cpp creates and installs them.

#include "cloud/accountservices.h"
#include "project/projectservices.h"

class StationProjectServices : public ProjectServices
{
public:
    void planLogFileChosen(const QString &path) override;
    void removingFromWorkspace(const QString &path, const QString &plan) override;
};

class StationAccountServices : public AccountServices
{
public:
    QString currentTeamId() override;
    void flightNotice(const QString &droneId, const QString &droneName, const QString &category,
                      const QString &flightId, const QString &text) override;
    void signedOut() override;
};

#endif // APP_WORKSPACESERVICES_H
