// NPNT enrolment of a drone with the cloud registry and the registration check of a connected
// vehicle. Each step sends one request or one vehicle command and returns; the answer comes back
// as a signal linked to the same state-machine slot.

#include "cloud/restapihelper.h"

#include "cloud/apiprocessor.h"
#include "cloud/dronedetailshelper.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/zorv_commander.h"
#include "cloud/accountservices.h"

#include <QDebug>

namespace {
// Both state machines report the certificate steps with these texts, so a change shows in the
// enrolment and in the registration check.
const QString kReceivedCertificate = QStringLiteral("Received PGP certificate, init process completed!");
const QString kRequestedCertificate = QStringLiteral("Request sent to get PGP certificate");
} // namespace

// Null and empty notes differ: QString() updates the property alone, whereas an empty but non-null
// text would still send a notice. The notice takes its drone id from the data helper, so a step
// that learns the id must store it there before calling this.
void RestApiHelper::npntProgress(const QString &text, const QString &note, const QString &droneName)
{
    setNpntNotificationProperty(text);
    if (!note.isNull())
        AccountServices::current()->flightNotice(m_npntDataHelper->getDroneIdProperty(), droneName,
                                                 QStringLiteral("NPNT"), QString(), note);
}

// Both conditions must hold: a reply with status 200 but an empty UUID is refused, and the
// progress text then reads "(status 200)". Callers return at once on false and leave the state as
// it is, so the step is not counted as done.
bool RestApiHelper::registryReplyUsable(int status, bool complete, const char *step)
{
    if (APIProcessor::isSuccessStatus(status) && complete)
        return true;
    // The step stays where it is; a new start begins the process again.
    qDebug() << "RestApiHelper:" << step << "failed, status" << status << (complete ? "" : "(no value)");
    // Set before returning, because the registration check hands this property on as the reason of
    // droneRegistrationCheckFailed.
    setNpntNotificationProperty(QStringLiteral("Drone registry request failed (status %1)").arg(status));
    return false;
}

// ---- Enrolment ----

void RestApiHelper::unlinkInitProcess()
{
    // Each call names the slot, so links of the registration check to the same signals survive.
    // The steps of the state machine pass nullptr instead, which drops every slot of this object
    // from the signal. A step that links a further signal needs its removal added here.
    disconnect(m_zorvCommander, &ZORV_COMMANDER::droneIdReceived, this, &RestApiHelper::initProcessMainLoop);
    disconnect(m_zorvCommander, &ZORV_COMMANDER::publicKeyReceived, this, &RestApiHelper::initProcessMainLoop);
    disconnect(&m_getDroneDataProcessor, &GetDroneDataProcessor::dataReady, this, &RestApiHelper::initProcessMainLoop);
    disconnect(&m_getUUIDProcessor, &GetUUIDProcessor::dataReady, this, &RestApiHelper::initProcessMainLoop);
    disconnect(&m_assignNewUUIDProcessor, &AssignNewUUIDProcessor::dataReady, this,
               &RestApiHelper::initProcessMainLoop);
    disconnect(&m_getPublickKeySignedProcessor, &GetPublickKeySignedProcessor::dataReady, this,
               &RestApiHelper::initProcessMainLoop);
}

void RestApiHelper::startInitProcess()
{
    // A run that stopped half-way would otherwise feed its late answers into this one.
    unlinkInitProcess();
    connect(m_zorvCommander, &ZORV_COMMANDER::droneIdReceived, this, &RestApiHelper::initProcessMainLoop,
            Qt::UniqueConnection);
    m_zorvCommander->requestDroneId();
    // The slot picks its step by this value alone, so a start from any state has to reset it. Left
    // at E_INIT_PROCESS_COMPLETED, the arriving drone id would fall into the default branch and
    // nothing would happen.
    m_initProcessState = E_GET_DRONE_ID;
    npntProgress(QStringLiteral("Started Init process"), QString(), QString());
    emit showNPNTInitProcessStartMessageBox();
}

// Each call handles one answer, and the state tells which one was awaited. `data` matters only for
// vehicle answers (drone id, public key); after a cloud reply the step reads the processor's
// getters. An unmapped drone passes through the states 0, 1, 3, 4, 6, 7, 8, 9; a mapped one skips
// 3 and 4.
void RestApiHelper::initProcessMainLoop(QString data)
{
    const QString droneName = DroneDetailsHelper::getInstance()->getCurrentDroneName();
    switch (m_initProcessState) {
    case E_GET_DRONE_ID: {
        // State and link are kept, so a later droneIdReceived with a real id still moves the
        // process on.
        if (data.isEmpty()) {
            qDebug() << "RestApiHelper: empty drone id ignored";
            return;
        }
        // Has to precede npntProgress, which reads the id back from this helper for its notice.
        m_npntDataHelper->setDroneIdProperty(data);
        setDroneIdProperty(data);
        assignedUUID(data, QString(), QString());
        m_initProcessState = E_IS_DRONEID_MAPPED;
        // Kept because later calls bring other data, or none, while the registry requests still
        // need the id. The registration check writes the same member.
        m_droneId = data;
        disconnect(m_zorvCommander, &ZORV_COMMANDER::droneIdReceived, this, nullptr);
        connect(&m_getDroneDataProcessor, &GetDroneDataProcessor::dataReady, this,
                &RestApiHelper::initProcessMainLoop, Qt::UniqueConnection);
        getDroneData(data);
        npntProgress(QStringLiteral("Got Drone ID"), QStringLiteral("Got Drone ID"), QStringLiteral("Not Available"));
        break;
    }
    case E_IS_DRONEID_MAPPED:
        // No further value is demanded, since a record status of 0 is a valid answer here and
        // selects the new-UUID path.
        if (!registryReplyUsable(m_getDroneDataProcessor.getStatusCode(), true, "drone record"))
            return;
        // Zero means the registry has no mapping for the drone, so a UUID is fetched and assigned
        // first. With any other value the existing mapping is kept.
        if (m_getDroneDataProcessor.getStatus() == 0) {
            m_initProcessState = E_GET_NEW_UUID;
            disconnect(&m_getDroneDataProcessor, &GetDroneDataProcessor::dataReady, this, nullptr);
            connect(&m_getUUIDProcessor, &GetUUIDProcessor::dataReady, this, &RestApiHelper::initProcessMainLoop,
                    Qt::UniqueConnection);
            getNewUUID();
            npntProgress(QStringLiteral("Checking Is Drone Mappeed To User"),
                         QStringLiteral("Drone was not mapped, so got new UUID"), droneName);
        } else {
            // The record is requested once more because the next step runs only when an answer
            // arrives. Removing the link before making it again leaves exactly one, so that answer
            // advances the process once.
            disconnect(&m_getDroneDataProcessor, &GetDroneDataProcessor::dataReady, this, nullptr);
            connect(&m_getDroneDataProcessor, &GetDroneDataProcessor::dataReady, this,
                    &RestApiHelper::initProcessMainLoop, Qt::UniqueConnection);
            getDroneData(m_droneId);
            m_initProcessState = E_SEND_GET_PUB_KEY_REQUEST;
            npntProgress(QStringLiteral("Checking Is Drone Mappeed To User"),
                         QStringLiteral("Drone id already mmapped to user :") + m_getDroneDataProcessor.getUserName(),
                         droneName);
        }
        break;
    case E_GET_NEW_UUID:
        // Without a UUID the drone would be mapped to an empty id.
        if (!registryReplyUsable(m_getUUIDProcessor.getStatusCode(), !m_getUUIDProcessor.getUuid().isEmpty(),
                                 "new UUID"))
            return;
        // sendLogin and getCustomerLogin store the signed-in user's name in this helper; the UUID
        // is assigned to that user.
        m_npntUserEmail = m_npntDataHelper->getUserEmail();
        m_initProcessState = E_ASSIGNE_NEW_UUID;
        disconnect(&m_getUUIDProcessor, &GetUUIDProcessor::dataReady, this, nullptr);
        connect(&m_assignNewUUIDProcessor, &AssignNewUUIDProcessor::dataReady, this,
                &RestApiHelper::initProcessMainLoop, Qt::UniqueConnection);
        assignedUUID(m_droneId, m_npntUserEmail, m_getUUIDProcessor.getUuid());
        npntProgress(QStringLiteral("New Drone, Get new UUID"), QStringLiteral("Sent request for new UUID"), droneName);
        break;
    case E_ASSIGNE_NEW_UUID:
        // Only the HTTP status decides here; no value of the reply is needed, since the record is
        // fetched again next.
        if (!registryReplyUsable(m_assignNewUUIDProcessor.getStatusCode(), true, "UUID assignment"))
            return;
        disconnect(&m_assignNewUUIDProcessor, &AssignNewUUIDProcessor::dataReady, this, nullptr);
        connect(&m_getDroneDataProcessor, &GetDroneDataProcessor::dataReady, this,
                &RestApiHelper::initProcessMainLoop, Qt::UniqueConnection);
        getDroneData(m_droneId);
        // Here the path of a new drone joins that of a mapped one: from now on both wait for the
        // drone record and then generate keys.
        m_initProcessState = E_SEND_GET_PUB_KEY_REQUEST;
        npntProgress(QStringLiteral("Assigned new UUID to drone"), QStringLiteral("Assigned new UUID to drone"),
                     droneName);
        break;
    case E_VERIFY_DRONE_DATA:
        qDebug() << "RestApiHelper: enrolment answer in E_VERIFY_DRONE_DATA ignored";
        break;
    case E_SEND_GET_PUB_KEY_REQUEST:
        // Key generation waits for this reply, so a registry failure stops the process before the
        // vehicle is told to make keys.
        if (!registryReplyUsable(m_getDroneDataProcessor.getStatusCode(), true, "drone record"))
            return;
        disconnect(&m_getDroneDataProcessor, &GetDroneDataProcessor::dataReady, this, nullptr);
        // Linked before the command goes out, so the key cannot arrive unheard. From here the
        // process waits for the vehicle, not for the cloud.
        connect(m_zorvCommander, &ZORV_COMMANDER::publicKeyReceived, this, &RestApiHelper::initProcessMainLoop,
                Qt::UniqueConnection);
        m_zorvCommander->sendKeyGenerationCommand();
        m_initProcessState = E_GET_PGP_CERT_USING_PUB_KEY;
        npntProgress(QStringLiteral("Request sent to start key genaration, Please wait for while."),
                     QStringLiteral("Request sent to start key genaration, Please wait for while"), droneName);
        break;
    case E_GET_PGP_CERT_USING_PUB_KEY:
        // As with the drone id, an empty answer changes nothing, and the step keeps waiting for a
        // usable key.
        if (data.isEmpty()) {
            qDebug() << "RestApiHelper: empty public key ignored";
            return;
        }
        disconnect(m_zorvCommander, &ZORV_COMMANDER::reConnectAfterKeyGenaration, this, nullptr);
        disconnect(m_zorvCommander, &ZORV_COMMANDER::publicKeyReceived, this, nullptr);
        connect(&m_getPublickKeySignedProcessor, &GetPublickKeySignedProcessor::dataReady, this,
                &RestApiHelper::initProcessMainLoop, Qt::UniqueConnection);
        // `data` is the vehicle's public key; the id comes from the first step, as this call does
        // not carry it.
        getSignedCert(data, m_droneId);
        m_initProcessState = E_SEND_PGP_CERT_TO_RPAS;
        npntProgress(kRequestedCertificate, kRequestedCertificate, droneName);
        break;
    case E_SEND_PGP_CERT_TO_RPAS:
        // The certificate itself is required as well: an empty one would otherwise go to the
        // vehicle and the process would be reported as completed.
        if (!registryReplyUsable(m_getPublickKeySignedProcessor.getStatusCode(),
                                 !m_getPublickKeySignedProcessor.getPgpCertificate().isEmpty(), "key signing"))
            return;
        m_zorvCommander->sendPGPCertificateToRpas(m_getPublickKeySignedProcessor.getPgpCertificate());
        npntProgress(kReceivedCertificate, kReceivedCertificate, droneName);
        m_initProcessState = E_INIT_PROCESS_COMPLETED;
        break;
    // Reached once the process is completed. The link to the signing processor is still in place
    // then, so a signing reply requested by the registration check also calls this slot and has to
    // be ignored.
    default:
        break;
    }
}

// ---- Registration check ----

void RestApiHelper::unlinkDroneRegistration()
{
    // Counterpart of unlinkInitProcess for the other slot: enrolment links to these signals stay.
    // Without this, answers to a check that stopped early could be taken for answers to the new
    // one.
    disconnect(m_zorvCommander, &ZORV_COMMANDER::droneIdReceived, this, &RestApiHelper::droneRegistrartion);
    disconnect(m_zorvCommander, &ZORV_COMMANDER::isPubKepresentReceived, this, &RestApiHelper::droneRegistrartion);
    disconnect(m_zorvCommander, &ZORV_COMMANDER::publicKeyReceived, this, &RestApiHelper::droneRegistrartion);
    disconnect(&m_getDroneDataProcessor, &GetDroneDataProcessor::dataReady, this, &RestApiHelper::droneRegistrartion);
    disconnect(&m_checkOwnerShipProcessor, &CheckOwnerShipProcessor::dataReady, this,
               &RestApiHelper::droneRegistrartion);
    disconnect(&m_getPublickKeySignedProcessor, &GetPublickKeySignedProcessor::dataReady, this,
               &RestApiHelper::droneRegistrartion);
}

void RestApiHelper::startCheckDroneRegistrartion()
{
    unlinkDroneRegistration();
    connect(m_zorvCommander, &ZORV_COMMANDER::droneIdReceived, this, &RestApiHelper::droneRegistrartion,
            Qt::UniqueConnection);
    m_zorvCommander->requestDroneId();
    m_droneRegistrationState = E_DRP_GET_DRONE_ID;
    npntProgress(QStringLiteral("start Check Drone Registrartion process"), QString(), QString());
    // Cleared at the start so that the ownership found for the previous vehicle is not read as the
    // result for this one.
    m_checkOwnershipFlag = 0;
}

// The state names can mislead: each one stands for the answer being awaited. E_DRP_CHECK_OWNERSHIP
// handles the drone record, E_DRP_DRONE_NOT_REGISTER the ownership reply. A full run takes the
// states 0, 1, 2, 3, 5, 6, 7. It ends in droneAlreadyRegister, while droneOwnershipCheckFailed,
// droneNeedToRegister and droneRegistrationCheckFailed mark the early ends.
void RestApiHelper::droneRegistrartion(QString data)
{
    DroneDetailsHelper *drones = DroneDetailsHelper::getInstance();
    switch (m_droneRegistrationState) {
    case E_DRP_GET_DRONE_ID:
        if (data.isEmpty()) {
            qDebug() << "RestApiHelper: empty drone id ignored";
            return;
        }
        m_droneId = data;
        m_npntDataHelper->setDroneIdProperty(data);
        setDroneIdProperty(data);
        disconnect(m_zorvCommander, &ZORV_COMMANDER::droneIdReceived, this, nullptr);
        // A drone already recorded as registered needs no cloud request at all. The state stays at
        // the first step, but the link is gone, so only a new start makes the check listen again.
        if (drones->getDroneRegisteredStatus(data) != 0) {
            emit droneAlreadyRegister();
            return;
        }
        m_droneRegistrationState = E_DRP_CHECK_OWNERSHIP;
        connect(&m_getDroneDataProcessor, &GetDroneDataProcessor::dataReady, this, &RestApiHelper::droneRegistrartion,
                Qt::UniqueConnection);
        getDroneData(data);
        npntProgress(QStringLiteral("Got Drone ID"), QStringLiteral("Got Drone ID"), drones->getDroneNameProperty());
        break;
    case E_DRP_CHECK_OWNERSHIP:
        if (!registryReplyUsable(m_getDroneDataProcessor.getStatusCode(), true, "drone record")) {
            // The reason is the progress text that registryReplyUsable has just set, so nothing
            // may change the property in between.
            emit droneRegistrationCheckFailed(m_npntNotificationProperty);
            return;
        }
        // Whether the registry holds the drone as enrolled decides the key path later on.
        m_registryDroneStatus = m_getDroneDataProcessor.getStatus();
        m_droneRegistrationState = E_DRP_DRONE_NOT_REGISTER;
        disconnect(&m_getDroneDataProcessor, &GetDroneDataProcessor::dataReady, this, nullptr);
        // sendOwnershipRequest makes no links itself. Clearing the signal first leaves this slot
        // as the only one of this object that gets the reply, which is why the connect below needs
        // no UniqueConnection.
        disconnect(&m_checkOwnerShipProcessor, &CheckOwnerShipProcessor::dataReady, this, nullptr);
        connect(&m_checkOwnerShipProcessor, &CheckOwnerShipProcessor::dataReady, this,
                &RestApiHelper::droneRegistrartion);
        sendOwnershipRequest(m_droneId);
        break;
    case E_DRP_DRONE_NOT_REGISTER:
        // Removed before the status is tested, so the check stops listening for ownership replies
        // whatever the outcome.
        disconnect(&m_checkOwnerShipProcessor, &CheckOwnerShipProcessor::dataReady, this, nullptr);
        if (!registryReplyUsable(m_checkOwnerShipProcessor.getStatusCode(), true, "ownership check")) {
            emit droneRegistrationCheckFailed(m_npntNotificationProperty);
            return;
        }
        // Only the value 1 counts as owned; any other ends the check. The flag is set before the
        // signal, so a listener that calls getCheckOwnershipFlag gets the new result.
        if (m_checkOwnerShipProcessor.getOwnership() == 1) {
            m_checkOwnershipFlag = 1;
            connect(m_zorvCommander, &ZORV_COMMANDER::isPubKepresentReceived, this,
                    &RestApiHelper::droneRegistrartion, Qt::UniqueConnection);
            m_zorvCommander->requestIsPublicKeyPresent();
            m_droneRegistrationState = E_DRP_IS_DRONE_HAVE_KEYS;
        } else {
            m_checkOwnershipFlag = 0;
            emit droneOwnershipCheckFailed();
        }
        break;
    case E_DRP_IS_DRONE_HAVE_KEYS:
        disconnect(m_zorvCommander, &ZORV_COMMANDER::isPubKepresentReceived, this, nullptr);
        // Both sides must know the drone: the vehicle answers "1" for a key and the registry holds
        // it as enrolled. With "1" but a registry status of 0, or with status 1 but an answer of
        // "0", the drone has to be enrolled first.
        if (data == QLatin1String("1") && m_registryDroneStatus != 0) {
            connect(m_zorvCommander, &ZORV_COMMANDER::publicKeyReceived, this, &RestApiHelper::droneRegistrartion,
                    Qt::UniqueConnection);
            // The vehicle has a key at this point, so the generation command that the enrolment
            // sends is not used here.
            m_zorvCommander->getGeneratedKeyLoop(QString());
            m_droneRegistrationState = E_DRP_GET_PGP_CERT_USING_PUB_KEY;
        } else {
            emit droneNeedToRegister();
        }
        break;
    case E_DRP_DRONE_DONT_HAVE_KEYS:
        qDebug() << "RestApiHelper: registration answer in E_DRP_DRONE_DONT_HAVE_KEYS ignored";
        break;
    case E_DRP_GET_PGP_CERT_USING_PUB_KEY:
        // State and link stay, so the check goes on when a key that is not empty arrives.
        if (data.isEmpty()) {
            qDebug() << "RestApiHelper: empty public key ignored";
            return;
        }
        disconnect(m_zorvCommander, &ZORV_COMMANDER::publicKeyReceived, this, nullptr);
        // This processor serves the enrolment too; the state of each machine decides whether a
        // signing reply means anything to it.
        connect(&m_getPublickKeySignedProcessor, &GetPublickKeySignedProcessor::dataReady, this,
                &RestApiHelper::droneRegistrartion, Qt::UniqueConnection);
        getSignedCert(data, m_droneId);
        m_droneRegistrationState = E_DRP_STORE_PGP_CERT_IN_RPAS;
        npntProgress(kRequestedCertificate, kRequestedCertificate, drones->getDroneNameProperty());
        break;
    case E_DRP_STORE_PGP_CERT_IN_RPAS:
        // An empty certificate is a failure even with a 2xx status: nothing is sent to the
        // vehicle, and the drone is not recorded as registered.
        if (!registryReplyUsable(m_getPublickKeySignedProcessor.getStatusCode(),
                                 !m_getPublickKeySignedProcessor.getPgpCertificate().isEmpty(), "key signing")) {
            emit droneRegistrationCheckFailed(m_npntNotificationProperty);
            return;
        }
        m_zorvCommander->sendPGPCertificateToRpas(m_getPublickKeySignedProcessor.getPgpCertificate());
        npntProgress(kReceivedCertificate, kReceivedCertificate, drones->getDroneNameProperty());
        m_droneRegistrationState = E_DRP_COMPLETED;
        // The drone the certificate was signed for, whatever the vehicle reported since.
        drones->addDroneIDToFile(m_droneId, m_checkOwnerShipProcessor.getDroneName());
        // Emitted last, after the drone has been recorded, so listeners find the record made. The
        // early exit for a known drone emits the same signal, so they need not tell the two cases
        // apart.
        emit droneAlreadyRegister();
        break;
    default:
        break;
    }
}

// Only sends the request: it makes no link and changes no state. A key that arrives afterwards
// reaches a state machine only if that one is linked to publicKeyReceived at that moment.
void RestApiHelper::getKeyAndPGPCert()
{
    m_zorvCommander->requestPublicKey();
}
