/*
 * Turns a link opening and the drone id that follows it into one registration request, and keeps
 * the latest outcome for display. linkOpened arms the check, droneIdKnown fires it, and checkNow
 * reaches the same start on demand. The cloud's four answers all end in setOutcome, the one place
 * that changes the outcome after construction. Without install, neither the link nor those answers
 * reach this object, and a check started by hand would stay at Checking.
 */
#include "app/npntregistrationcheck.h"

#include "app/mainwindowglobalcontext.h"
#include "cloud/restapihelper.h"
#include "cloud/serverconfiguration.h"
#include "link/myserialport.h"
#include "npnt/zorv_commander.h"

#include <QDebug>

NpntRegistrationCheck *NpntRegistrationCheck::getInstance()
{
    static NpntRegistrationCheck *instance = new NpntRegistrationCheck();
    return instance;
}

NpntRegistrationCheck::NpntRegistrationCheck(QObject *parent) : QObject(parent) {}

void NpntRegistrationCheck::install()
{
    // Qt cannot detect duplicate connections to lambdas, so this flag is what keeps a second call
    // from handling every answer twice.
    if (m_installed)
        return;
    m_installed = true;
    connect(MySerialPort::getInstance(), &MySerialPort::serialPortConnected, this, &NpntRegistrationCheck::linkOpened);
    connect(ZORV_COMMANDER::getInstance(), &ZORV_COMMANDER::droneIdReceived, this,
            &NpntRegistrationCheck::droneIdKnown);
    RestApiHelper *cloud = RestApiHelper::getInstance();
    connect(cloud, &RestApiHelper::droneAlreadyRegister, this, [this] { setOutcome(Registered); });
    connect(cloud, &RestApiHelper::droneNeedToRegister, this, [this] { setOutcome(NeedsEnrolment); });
    connect(cloud, &RestApiHelper::droneOwnershipCheckFailed, this, [this] { setOutcome(NotOwned); });
    connect(cloud, &RestApiHelper::droneRegistrationCheckFailed, this,
            [this](const QString &reason) { setOutcome(Failed, reason); });
}

void NpntRegistrationCheck::linkOpened()
{
    m_armed = true;
}

void NpntRegistrationCheck::droneIdKnown(const QString &droneId)
{
    // The check's own request for the id and the enrolment's are answered here too.
    if (!m_armed || droneId.isEmpty())
        return;
    // Returning before the disarm keeps the check armed, so a later id can still fire it.
    if (MainWindowGlobalContext::getInstance()->getNPNTFlagStatus() != 1)
        return;
    // Disarmed before the request goes out: the check asks for the id again, and that answer would
    // otherwise start another check, and so on. A start refused for lack of sign-in uses up the
    // arming too; then only a new link opening or checkNow tries again.
    m_armed = false;
    start();
}

bool NpntRegistrationCheck::checkNow()
{
    if (!MySerialPort::getInstance()->isSerialPortOpen()) {
        setOutcome(NoVehicle);
        return false;
    }
    return start();
}

bool NpntRegistrationCheck::start()
{
    // The drone registry answers only a signed-in station.
    if (ServerConfiguration::getInstance()->getLoginToken().isEmpty()) {
        setOutcome(NotSignedIn);
        return false;
    }
    // Set before the request, so an answer delivered during the call is not overwritten by
    // Checking.
    setOutcome(Checking);
    RestApiHelper::getInstance()->startCheckDroneRegistrartion();
    return true;
}

void NpntRegistrationCheck::setOutcome(Outcome outcome, const QString &reason)
{
    // Answers of a check this object did not start (QML may start one) are taken as well.
    m_outcome = outcome;
    // Replaced on every change, so the reason of an earlier failure does not survive into the next
    // outcome.
    m_reason = reason;
    qDebug() << "NpntRegistrationCheck:" << outcome;
    emit outcomeChanged();
}

QString NpntRegistrationCheck::outcomeText() const
{
    // m_outcome is a plain int, so the compiler will not point out a missing case; a new Outcome
    // without one gets the empty text below.
    switch (m_outcome) {
    case NotChecked:
        return QString();
    case NotSignedIn:
        return tr("Sign in to the cloud account to check the drone's registration.");
    case NoVehicle:
        return tr("Connect the vehicle to check its registration.");
    case Checking:
        return tr("Checking the drone's registration...");
    case Registered:
        return tr("The drone is registered.");
    case NeedsEnrolment:
        return tr("The drone is not registered yet: start the enrolment.");
    case NotOwned:
        return tr("Drone ownership check failed.");
    case Failed:
        return m_reason.isEmpty() ? tr("The registration check failed.") : m_reason;
    }
    return QString();
}
