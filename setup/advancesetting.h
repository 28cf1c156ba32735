#ifndef ADVANCESETTING_H
#define ADVANCESETTING_H

#include "setup/parameterrowmodel.h"
#include "link/commandanswer.h"
#include "link/readdatabase.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

// One parameter's documentation as the metadata resource gives it.
struct ParamMetaData
{
    QString name;
    QString displayName;
    QString description;
    QString range;
    QString increment;
    QString units;
    QString values;
};

// The full-parameter editor: every cached parameter with its metadata for the current vehicle type,
// search, a metadata check of typed values, single writes, a paced upload of a parameter file and an
// export of the cache to a parameter file.
class AdvanceSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int progress READ getProgress NOTIFY progressChanged)
    Q_PROPERTY(int paramStatus READ getParamStatus NOTIFY paramStatusChanged)
    Q_PROPERTY(QString paramFilePath WRITE setParamFilePath)
    Q_PROPERTY(QString uploadError READ uploadError NOTIFY paramStatusChanged)
    Q_PROPERTY(int skippedLines READ skippedLines NOTIFY paramStatusChanged)
    Q_PROPERTY(QString skippedNote READ skippedNote NOTIFY paramStatusChanged)
    // The rows the page lists: every cached parameter after dataList, the matches after a search.
    Q_PROPERTY(ParameterRowModel *rows READ rows CONSTANT)
    // A reset of every parameter waits for the vehicle's answer.
    Q_PROPERTY(bool resetWaiting READ resetWaiting NOTIFY resetChanged)

public:
    explicit AdvanceSetting(QObject *parent = nullptr);

    static AdvanceSetting *getInstance();

    // Upload states.
    enum { UploadRequested = -1, UploadIdle = 0, Uploading = 1, UploadFinished = 2 };

    // Rebuilds every row from the parameter cache and lists them all; returns their number.
    Q_INVOKABLE int dataList();
    Q_INVOKABLE void setData();
    // Lists the parameters of the last build whose name holds `text` (any case); returns their number.
    Q_INVOKABLE int loadParameters(QString text);
    // Every row of the last build, in the cache's order.
    const QList<ParameterRow> &allRows() const { return m_allRows; }
    ParameterRowModel *rows() { return &m_rowModel; }
    Q_INVOKABLE QString getParamId(int id);
    Q_INVOKABLE float getValue(int id);
    Q_INVOKABLE void updateValue(int id, QString value);
    Q_INVOKABLE bool validateParamValue(QString paramName, QString paramVal);
    Q_INVOKABLE void uploadParamToDevice(QString filePath);
    Q_INVOKABLE void paramSendImidiet(QString lastParam, float lastParamVal);
    Q_INVOKABLE void sendnextParam();
    Q_INVOKABLE void cancelParamProcess();
    Q_INVOKABLE bool exportParameters();
    Q_INVOKABLE QString getSavedFilePath();
    // Asks the vehicle to put every parameter back to its firmware default (the page asks the
    // operator first); false, answered at once, when no vehicle is linked or a reset waits. The
    // vehicle's answer comes through resetAnswered; the defaults hold after its next reboot.
    Q_INVOKABLE bool resetAllParameters();
    bool resetWaiting() const { return m_resetAnswer.waiting(); }
    // How long a reset waits for the vehicle's answer.
    static constexpr int kResetAnswerMs = 5000;

    // Whether a typed value is a finite number a parameter can take (blanks around it allowed).
    Q_INVOKABLE static bool isValueText(const QString &text);
    // The value rule of every write, typed or from a file: a number within the range of a 32-bit
    // float (NaN, infinities, 1e39 and a non-zero 1e-50 that would read 0 are refused).
    static bool parseValueText(const QString &text, float *value);
    // A name the autopilots can hold: 1 to 16 letters, digits or underscores. A longer name would
    // be cut to another parameter's name on the link.
    static bool isParamName(const QString &name);
    // Largest parameter file an upload reads; a full vehicle's file is some 40 kB.
    static constexpr qint64 kMaxParamFileBytes = 1024 * 1024;
    // The local path of a file URL from a file dialog; a plain path comes back unchanged.
    Q_INVOKABLE static QString localFilePath(const QString &urlOrPath);
    // Why the last upload did not start or did not finish; empty when it did.
    QString uploadError() const { return m_uploadError; }
    // Lines of the last upload's file that looked like parameters but were refused by the name or
    // value rule or lay outside the metadata range; skippedNote says so for the page.
    int skippedLines() const { return m_skippedLines; }
    QString skippedNote() const;
    int getProgress() const { return m_progress; }
    int getParamStatus() const { return m_paramStatus; }
    void setParamFilePath(const QString &path) { m_paramFilePath = path; }

    // Pace of an upload whose parameters are not echoed (300 ms); tests lengthen it.
    void setUploadInterval(int ms) { m_uploadIntervalMs = ms; }

    // The metadata source (a resource path by default); setting it forgets every parsed vehicle type.
    static void setMetaDataSource(const QString &path);
    static QString metaDataSource();
    // How often the source has been parsed since start (or since the source was set).
    static int metaDataParseCount();
    // The texts an export writes for a value: integral values exactly, others with the fewest
    // digits that read back as the same 32-bit float.
    static QString exportValueText(float value);

signals:
    void paramStatusChanged();
    void progressChanged();
    void resetAnswered(bool ok, const QString &text);
    void resetChanged();

private:
    void loadParamMetaData();
    ParameterRow buildRow(const valueFromDB &param) const;
    const ParamMetaData *metaDataFor(const QString &name) const;
    // Whether `value` lies within the metadata range of `name`; true when no range is known.
    bool withinMetaDataRange(const QString &name, float value) const;
    void stopUpload(int status, bool notify);

    ReadDatabase m_readDatabase;
    CommandAnswer m_resetAnswer;
    int m_uploadIntervalMs = 300;
    int m_progress = 0;
    int m_uploadCount = 0;
    int m_uploadIndex = 0;
    int m_skippedLines = 0;
    QString m_paramFilePath;
    QString m_uploadError;
    int m_paramStatus = UploadIdle;
    QTimer m_uploadTimer;
    QList<QPair<QString, QString>> m_uploadList;
    QList<ParamMetaData> m_metaDataList;
    QHash<QString, int> m_metaDataIndex;
    QList<valueFromDB> m_paramList;
    QList<ParameterRow> m_allRows;
    ParameterRowModel m_rowModel;
    const QStringList m_ParamIDList{QStringLiteral("FENCE_ALT_MAX"), QStringLiteral("LOIT_SPEED"),
                                    QStringLiteral("FENCE_RADIUS"), QStringLiteral("Q_LOIT_SPEED")};
};

#endif // ADVANCESETTING_H
