/*
 * Lets QML pages drive a firmware update through one object. The pages call the invokable methods
 * and bind to the properties, while the public slots take in what the board search, the downloads
 * and the flashing report, and the signals carry results back out. PX4-style firmware is looked up
 * by board id and then by a key of stack, build and vehicle type, whereas ArduPilot builds are
 * kept as a flat list of manifest entries. Board details, the pending request and the chosen build
 * live in the private fields, which the steps share.
 */
#ifndef FIRMUPHLPR_H
#define FIRMUPHLPR_H

#include "firmware/gcserialportinfo.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QTimer>

class FirmFileDecoder;
// The types named here appear below just as pointers or references, so their names are enough;
// code that calls into them has to include the full headers.
class QJsonDocument;
class QNetworkAccessManager;
class QNetworkReply;
class ThreaderFirUp;

// The controller behind the firmware pages: board search, the choice and fetch of a firmware, its
// decoding and the flash through the worker, reported as a rich-text status log and a progress value.
class FirmUpHlpr : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool downloadingFirmwareList READ downloadingFirmwareList WRITE setDownloadingFirmwareList NOTIFY
                   downloadingFirmwareListChanged)
    Q_PROPERTY(QString boardPort READ boardPort NOTIFY boardFound)
    Q_PROPERTY(QString boardDescription READ boardDescription NOTIFY boardFound)
    Q_PROPERTY(QString boardType READ boardType WRITE setBoardType NOTIFY boardFound)
    Q_PROPERTY(FirmwareBuildType_t selectedFirmwareBuildType READ selectedFirmwareBuildType WRITE
                   setSelectedFirmwareBuildType NOTIFY selectedFirmwareBuildTypeChanged)
    Q_PROPERTY(QStringList apmFirmwareNames READ apmFirmwareNames WRITE setApmFirmwareNames NOTIFY
                   apmFirmwareNamesChanged)
    Q_PROPERTY(int apmFirmwareNamesBestIndex READ apmFirmwareNamesBestIndex WRITE setApmFirmwareNamesBestIndex
                   NOTIFY apmFirmwareNamesChanged)
    Q_PROPERTY(QStringList apmFirmwareUrls READ apmFirmwareUrls WRITE setApmFirmwareUrls NOTIFY
                   apmFirmwareNamesChanged)
    Q_PROPERTY(QQuickItem *statusLog READ statusLog WRITE setStatusLog NOTIFY notifyStatusLog)
    Q_PROPERTY(QQuickItem *progressBar READ progressBar WRITE setProgressBar)

public:
    // The numbers are fixed because they are packed into the hash of FirmwareKey and can be passed
    // from QML as plain integers. Append new values instead of renumbering.
    enum AutoPilotStackType_t {
        AutoPilotStackPX4 = 0,
        AutoPilotStackAPM = 1,
        PX4FlowPX4 = 2,
        PX4FlowAPM = 3,
        ThreeDRRadio = 4,
        SingleFirmwareMode = 5
    };
    // Registers the enum with the meta-object system, so QML can use the value names and pass them
    // to the invokable methods.
    Q_ENUM(AutoPilotStackType_t)
    enum FirmwareBuildType_t { StableFirmware = 0, BetaFirmware = 1, DeveloperFirmware = 2, CustomFirmware = 3 };
    Q_ENUM(FirmwareBuildType_t)
    enum FirmwareVehicleType_t {
        CopterFirmware = 0,
        HeliFirmware = 1,
        PlaneFirmware = 2,
        RoverFirmware = 3,
        SubFirmware = 4,
        // Stands for no particular vehicle. It is the default of flash(), FirmwareKey and a
        // manifest entry.
        DefaultVehicleFirmware = 5
    };
    Q_ENUM(FirmwareVehicleType_t)

    struct FirmwareKey
    {
        // A default key already names a real choice, PX4 stable for the default vehicle, so it
        // cannot serve as a marker for "no key".
        AutoPilotStackType_t stackType = AutoPilotStackPX4;
        FirmwareBuildType_t buildType = StableFirmware;
        FirmwareVehicleType_t vehicleType = DefaultVehicleFirmware;
        // QHash needs this next to qHash: keys that land in the same bucket are told apart here,
        // so a field added to the struct must be compared too.
        bool operator==(const FirmwareKey &o) const
        {
            return stackType == o.stackType && buildType == o.buildType && vehicleType == o.vehicleType;
        }
        // Declared as a friend so that QHash finds it through the argument's type.
        friend uint qHash(const FirmwareKey &key, uint seed = 0)
        {
            // Gives each field its own bits while the vehicle and build values stay below 256. APM
            // (1), developer (2) and rover (3) give 65536 + 512 + 3 = 66051. The leading :: names
            // Qt's overload for integers.
            return ::qHash((int(key.stackType) << 16) | (int(key.buildType) << 8) | int(key.vehicleType), seed);
        }
    };
    using UrlTable = QHash<FirmwareKey, QString>;

    // One usable build of the ArduPilot manifest.
    struct FirmwareManifestEntry
    {
        int boardId = 0;
        // This and the vehicle type are plain ints holding values of the enums above; an entry
        // that sets neither counts as a custom build for the default vehicle.
        int firmwareBuildType = CustomFirmware;
        int firmwareVehicleType = DefaultVehicleFirmware;
        QString url;
        QString version;
        QStringList bootloaderStrings;
        // Vendor and product ids are two separate lists, and nothing in the type ties a position
        // in one to the same position in the other.
        QList<int> usbVendorIds;
        QList<int> usbProductIds;
        QString displayName;
        bool isChibiOs = false;
        bool isFmuv2 = false;
        QString firmwareSignature;
    };

    // The ":/" prefix makes this a Qt resource built into the program, so it can be read without a
    // network. It is gzip data and has to be unpacked before it is parsed as JSON.
    static constexpr const char *kManifestResource = ":/localFiles/manifest.json.gz";

    explicit FirmUpHlpr(QObject *parent = nullptr);
    ~FirmUpHlpr() override;
    // FirmwareUploader reads boardType() from this shared instance when it is asked for firmware
    // without a board name, so the board found has to be recorded here.
    static FirmUpHlpr *getInstance();

    bool downloadingFirmwareList() const { return _downloadingFirmwareList; }
    void setDownloadingFirmwareList(bool downloading);
    // Read from _portInfo at each call, but QML bindings refresh on boardFound; a change of
    // _portInfo stays unseen by the pages until that signal is emitted.
    QString boardPort() const { return _portInfo.portName(); }
    QString boardDescription() const { return _portInfo.description(); }
    // Returns the name of the board, not the int boardType that setBoardFound receives.
    QString boardType() const { return _boardName; }
    void setBoardType(const QString &name);
    // The cast checks no range, so whatever writes the int field must keep to 0 to 3.
    FirmwareBuildType_t selectedFirmwareBuildType() const { return FirmwareBuildType_t(_selectedFirmwareBuildType); }
    QStringList apmFirmwareNames() const { return _apmFirmwareNames; }
    // Names, URLs and best index share one notify signal, so a page rereads all three when it
    // fires; they should agree with each other by then.
    void setApmFirmwareNames(const QStringList &names);
    int apmFirmwareNamesBestIndex() const { return _apmFirmwareNamesBestIndex; }
    void setApmFirmwareNamesBestIndex(int index);
    QStringList apmFirmwareUrls() const { return _apmFirmwareUrls; }
    void setApmFirmwareUrls(const QStringList &urls);
    QQuickItem *statusLog() const { return _statusLog; }
    void setStatusLog(QQuickItem *item);
    QQuickItem *progressBar() const { return _progressBar; }
    void setProgressBar(QQuickItem *item);

    Q_INVOKABLE void startBoardSearch();
    Q_INVOKABLE void cancel();
    // The enum parameters carry the class name because moc matches parameter types by their text.
    Q_INVOKABLE void flash(FirmUpHlpr::AutoPilotStackType_t stackType,
                           FirmUpHlpr::FirmwareBuildType_t firmwareType = StableFirmware,
                           FirmUpHlpr::FirmwareVehicleType_t vehicleType = DefaultVehicleFirmware);
    Q_INVOKABLE void setFirmwareFilePath(QString firmwareFlashUrl);
    Q_INVOKABLE QString getFirmwareFilePath() const { return _firmwareFilePath; }
    Q_INVOKABLE void flashFirmwareUrl(QString firmwareUrl);
    Q_INVOKABLE void flashFirmwareUrl();
    Q_INVOKABLE void flashSingleFirmwareMode(FirmUpHlpr::FirmwareBuildType_t firmwareType);
    Q_INVOKABLE void setSelectedFirmwareBuildType(FirmUpHlpr::FirmwareBuildType_t firmwareType);
    // QML chooses between the two overloads by the number of arguments, so a call needs either one
    // or all three.
    Q_INVOKABLE void setSelectedFirmwareBuildType(int firmwareType, int vehicletype, int osTypechibinut);
    Q_INVOKABLE FirmUpHlpr::FirmwareVehicleType_t vehicleTypeFromFirmwareSelectionIndex(int index);
    Q_INVOKABLE QStringList availableBoardsName();
    // What Flash writes: the maker's downloaded firmware, else in manual mode the chosen file,
    // else the firmware of the board listed at boardIndex (empty when that is not in the list).
    Q_INVOKABLE QString firmwareToFlash(bool maker, bool manual, int boardIndex) const;

    // The URL table of a board (PX4, PX4Flow, SiK radio); empty when none is known.
    UrlTable px4UrlTableForBoard(int boardId) const { return _px4UrlTableForBoard(boardId); }
    // Hands out a reference to a shared table, so a lookup copies nothing.
    static const QHash<int, QString> &px4TargetByBoardId();

    // The builds of the last manifest parsed, in manifest order.
    const QList<FirmwareManifestEntry> &manifestEntries() const { return _manifestEntries; }

    // Working-folder name of a downloaded firmware, or empty when the URL gives no safe file name.
    static QString localFirmwareName(const QUrl &url);

signals:
    void boardFound();
    void bootloaderFound();
    void noBoardFound();
    void boardGone();
    void flashComplete();
    void flashCancelled();
    void error();
    void selectedFirmwareBuildTypeChanged(FirmUpHlpr::FirmwareBuildType_t firmwareType);
    void apmFirmwareNamesChanged();
    void downloadingFirmwareListChanged(bool downloadingFirmwareList);
    void notifyStatusLog(QQuickItem *);
    void status(QString statusString);
    void fileDownloaded(QString remoteFile, QString localFile, QString errorMsg);

public slots:
    void setBoardFound(bool firstAttempt, GCSerialPortInfo portInfo, int boardType, QString boardName);
    void boardNotFound();
    void boardNotAvailableNow();
    void setFoundBoardInfo(int bootloaderVersion, int boardID, int flashSize);
    void firmwareUpError(QString errorString);
    void firmwareUpStatus(QString statusString);
    void updateProgressFrmUp(int curr, int total);
    void firmwareEraseStarted();
    void firmwareEraseFinished();
    void fimwareFlashingCompleted();
    void increaseEraseCount();
    void _bootloaderSyncFailed();
    void firmwareDownloadProgress(qlonglong curr, qlonglong total);
    void firmwareFileDownloadFinished(QString remoteFile, QString localFile, QString errorMsg);
    void handleFirmwareDownloadFile(QNetworkReply *reply);
    void handleFirmwareInfoFileDownload(QString remoteFile, QString localFile, QString errorMsg);
    bool isValidJsonFile(const QByteArray &bytes, QJsonDocument &jsonDoc, QString &errorString);
    // Takes a file name where the overload above takes the JSON bytes. A bare string literal can
    // convert to either type, so pass an explicit QString or QByteArray.
    bool isValidJsonFile(const QString &fileName, QJsonDocument &jsonDoc, QString &errorString);
    void createSuportedeFirmwareList();

private:
    void _logStatus(const QString &text);
    void _cancelWithError(const QString &text);
    void _fetchFirmwareFile();
    void _setProgress(float value);
    void _startManifestDownload();
    bool _extractGzipFile(const QString &inputPath, const QString &outputPath);
    bool _parseManifestFile(QString jsonPath, const QString &gzPath);
    bool _parseManifestEntries(const QJsonDocument &doc);
    void _finishManifest();
    void _fallBackToResourceManifest();
    FirmwareBuildType_t _buildTypeFromManifest(const QString &text) const;
    FirmwareVehicleType_t _vehicleTypeFromManifest(const QString &text) const;
    void _buildPx4UrlTables();
    UrlTable _px4UrlTableForBoard(int boardId) const;
    static QString _normalisedPath(const QString &text);

    // A raw pointer, so unlike the two QPointers below it does not turn null by itself when the
    // worker is deleted.
    ThreaderFirUp *_worker = nullptr;
    // The QML engine may destroy the page's items while this object lives on. QPointer then
    // becomes null, so test both items before each use.
    QPointer<QQuickItem> _statusLog;
    QPointer<QQuickItem> _progressBar;
    GCSerialPortInfo _portInfo;
    QString _boardName;
    bool _bootloaderFound = false;
    int _bootloaderVersion = 0;
    int _bootloaderBoardId = 0;
    int _boardFlashSize = 0;
    // Needed beside the key, since a default key is a valid firmware choice and cannot show by
    // itself that no flash is waiting.
    bool _flashPending = false;
    FirmwareKey _pendingFirmwareKey;
    QString _firmwareFilePath;
    // Held by value, so the timer goes with the controller and cannot fire after it.
    QTimer _eraseTimer;
    int _eraseTicks = 0;
    int _selectedFirmwareBuildType = StableFirmware;
    // Starts as copter, unlike FirmwareKey, whose vehicle type starts as the default one.
    int _selectedVehicleType = CopterFirmware;
    int _selectedOsType = 0;
    bool _downloadingFirmwareList = false;
    QStringList _apmFirmwareNames;
    QStringList _apmFirmwareUrls;
    // Zero is also the first position, so check that the name list is not empty before using it as
    // an index.
    int _apmFirmwareNamesBestIndex = 0;
    // A lookup takes two steps: the board id gives a table, and the FirmwareKey gives the URL in
    // it.
    QHash<int, UrlTable> _px4UrlTables;
    QList<FirmwareManifestEntry> _manifestEntries;
    QHash<QString, FirmwareBuildType_t> _buildTypeMap;
    QHash<QString, FirmwareVehicleType_t> _vehicleTypeMap;
    bool _rebuildingList = false;

    // Shared by all instances of the class, so one running search counts for every one of them. As
    // a static member it also needs a definition in a source file.
    static bool _boardSearchRunning;
};

#endif // FIRMUPHLPR_H
