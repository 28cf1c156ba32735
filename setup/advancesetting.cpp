/*
 * Shows, edits, uploads and exports the vehicle's parameters, joined with descriptions and ranges
 * from an XML file. dataList loads the metadata, then the parameters, and builds the rows that
 * loadParameters filters; it has to run before positions passed to getValue or updateValue mean
 * anything. An upload is first checked line by line into a queue, which sendnextParam then writes
 * one entry at a time, driven by a timer and by the link's parameter updates. m_paramStatus
 * decides whether that queue moves. Parsed metadata is shared by all instances.
 */
#include "setup/advancesetting.h"

#include "base/savefile.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QSharedPointer>
#include <QXmlStreamReader>
#include <cmath>

namespace {

// One vehicle type's metadata, parsed once and shared by every later list.
struct MetaTable
{
    // Holds repeated names too; byName leads to the first of them.
    QList<ParamMetaData> entries;
    QHash<QString, int> byName; // first entry of a name
};

// Keeps one table for each vehicle type met so far, until setMetaDataSource changes the file.
// parseCount tells how often a file was really parsed.
struct MetaCache
{
    QString source = QStringLiteral(":/localFiles/ParameterMetaDataBackup.xml");
    QHash<QString, QSharedPointer<const MetaTable>> byVehicleType;
    int parseCount = 0;
};

MetaCache &metaCache()
{
    static MetaCache cache;
    return cache;
}

// Turns one element into an entry, with the element's tag as the parameter name. An element
// RTL_ALT whose Units child holds "cm" gives the name "RTL_ALT" and the units "cm"; children with
// other tags are ignored.
void readParameter(QXmlStreamReader &xml, MetaTable *table)
{
    ParamMetaData meta;
    meta.name = xml.name().toString();
    while (xml.readNextStartElement()) {
        const QStringRef field = xml.name();
        QString *target = nullptr;
        if (field == QLatin1String("DisplayName"))
            target = &meta.displayName;
        else if (field == QLatin1String("Description"))
            target = &meta.description;
        else if (field == QLatin1String("Range"))
            target = &meta.range;
        else if (field == QLatin1String("Increment"))
            target = &meta.increment;
        else if (field == QLatin1String("Units"))
            target = &meta.units;
        else if (field == QLatin1String("Values"))
            target = &meta.values;
        // Either branch must consume the child to its end, or the loop would step into its
        // contents. IncludeChildElements takes in the text of nested elements, which would
        // otherwise count as a parse error.
        if (target)
            *target = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement();
    }
    // An entry cut off by a parse error is left out rather than kept half read.
    if (xml.hasError())
        return;
    // Taken before the append, so the current size is the new entry's index: with three entries
    // present it gets 3.
    if (!table->byName.contains(meta.name))
        table->byName.insert(meta.name, table->entries.size());
    table->entries.append(meta);
}

// Reads the first element of the root tagged with the vehicle type. What was read before a parse
// error is kept.
QSharedPointer<const MetaTable> parseVehicleType(QFile &file, const QString &vehicleType)
{
    auto table = QSharedPointer<MetaTable>::create();
    QXmlStreamReader xml(&file);
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            // An empty vehicle type matches nothing, so the table then comes back without entries.
            if (vehicleType.isEmpty() || xml.name() != vehicleType) {
                xml.skipCurrentElement();
                continue;
            }
            while (xml.readNextStartElement())
                readParameter(xml, table.data());
            break;
        }
    }
    if (xml.hasError())
        qDebug() << "Error:" << xml.errorString() << "in line " << xml.lineNumber() << "column"
                 << xml.columnNumber();
    return table;
}

// A failed conversion also stores 0, so callers have to look at the result to tell it from a real
// zero.
bool toNumber(const QString &text, float *value)
{
    bool ok = false;
    *value = text.toFloat(&ok);
    return ok;
}

// The bounds of a Range text ("1.000 100.000"); false when it gives no two numbers.
bool rangeBounds(const QString &range, float *minimum, float *maximum)
{
    // Splits at each single space. "1.000 100.000" gives two numbers, while "1 - 100" fails
    // because its second part is "-".
    const QStringList parts = range.split(QLatin1Char(' '));
    return parts.size() >= 2 && toNumber(parts.at(0), minimum) && toNumber(parts.at(1), maximum);
}

} // namespace

// Wires up the two things that arrive later: timer ticks, which move an upload on, and the
// vehicle's answer to a reset, which is passed on as resetAnswered with a text for the operator.
AdvanceSetting::AdvanceSetting(QObject *parent) : QObject(parent)
{
    connect(&m_uploadTimer, &QTimer::timeout, this, &AdvanceSetting::sendnextParam);
    connect(&m_resetAnswer, &CommandAnswer::answered, this, [this](int, int result) {
        emit resetChanged();
        if (result == MAV_RESULT_ACCEPTED) {
            emit resetAnswered(true, tr("The vehicle reset every parameter to its default; reboot it for the "
                                        "defaults to take effect."));
            return;
        }
        emit resetAnswered(false, tr("The parameters were not reset: %1.").arg(CommandAnswer::reasonText(result)));
    });
}

// True means that the reset was asked for, not that it happened; the outcome follows in
// resetAnswered. A refusal is reported through the same signal, so a page has one place to listen.
bool AdvanceSetting::resetAllParameters()
{
    MySerialPort *link = MySerialPort::getInstance();
    QString refusal;
    if (!link->isSerialPortOpen() || !link->hasVehicleHeartbeat())
        refusal = tr("Connect to the vehicle before resetting its parameters.");
    else if (m_resetAnswer.waiting())
        refusal = tr("The vehicle has not answered the reset asked before.");
    if (!refusal.isEmpty()) {
        emit resetAnswered(false, refusal);
        return false;
    }
    // The wait is set up before the command goes out, so that a quick answer finds someone
    // expecting it.
    m_resetAnswer.expect(MAV_CMD_PREFLIGHT_STORAGE, kResetAnswerMs);
    emit resetChanged();
    MavlinkAdapter::getInstance()->restoreParameters();
    return true;
}

AdvanceSetting *AdvanceSetting::getInstance()
{
    static AdvanceSetting *instance = new AdvanceSetting();
    return instance;
}

// Tables from the former file are dropped. Lists already copied into an AdvanceSetting stay until
// its next loadParamMetaData.
void AdvanceSetting::setMetaDataSource(const QString &path)
{
    MetaCache &cache = metaCache();
    cache.source = path;
    cache.byVehicleType.clear();
    cache.parseCount = 0;
}

QString AdvanceSetting::metaDataSource()
{
    return metaCache().source;
}

int AdvanceSetting::metaDataParseCount()
{
    return metaCache().parseCount;
}

// Takes the table for the current vehicle type from the cache, or parses it first. If the file is
// missing or cannot be opened, the metadata loaded before stays in use.
void AdvanceSetting::loadParamMetaData()
{
    MetaCache &cache = metaCache();
    if (!QFile::exists(cache.source)) {
        qDebug() << "XML Not File exist.";
        return;
    }
    qDebug() << "File exists..";
    const QString vehicleType = VehicleTypeManager::getInstance()->getVehicleType();
    QSharedPointer<const MetaTable> table = cache.byVehicleType.value(vehicleType);
    // Null means not parsed yet. A parsed table without entries is not null, so a type absent from
    // the file is not searched for again.
    if (!table) {
        QFile file(cache.source);
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug() << "AdvanceSetting: cannot open" << cache.source << file.errorString();
            return;
        }
        table = parseVehicleType(file, vehicleType);
        ++cache.parseCount;
        cache.byVehicleType.insert(vehicleType, table);
    }
    // Qt containers share their data until one side changes, so these copies cost little even for
    // a long list.
    m_metaDataList = table->entries;
    m_metaDataIndex = table->byName;
}

// Gives null for a name without metadata. The pointer leads into m_metaDataList, so it must not be
// kept across loadParamMetaData, which replaces that list.
const ParamMetaData *AdvanceSetting::metaDataFor(const QString &name) const
{
    auto it = m_metaDataIndex.constFind(name);
    if (it == m_metaDataIndex.constEnd() || *it < 0 || *it >= m_metaDataList.size())
        return nullptr;
    return &m_metaDataList.at(*it);
}

// Without metadata the row has just name, index and value. The value is shortened to six
// significant digits for display: 0.12345678 shows as 0.123457.
ParameterRow AdvanceSetting::buildRow(const valueFromDB &param) const
{
    ParameterRow row;
    row.name = param.paramId;
    row.index = param.paramIndex;
    row.value = QString::number(static_cast<double>(param.paramValue), 'g', 6);
    const ParamMetaData *meta = metaDataFor(param.paramId);
    if (!meta)
        return row;
    // Puts each option on its own line: "0:Off,1:On" becomes "0:Off" above "1:On".
    row.options = QString(meta->values).replace(QLatin1Char(','), QLatin1Char('\n'));
    const QStringList range = meta->range.split(QLatin1Char(' '));
    // "1 100" reads "Min 1 - Max 100". The parts are shown as they stand, without a check that
    // they are numbers.
    if (!meta->range.isEmpty() && range.size() >= 2)
        row.range = QStringLiteral("Min ") + range.at(0) + QStringLiteral(" - ") + QStringLiteral("Max ") + range.at(1);
    row.description = meta->description;
    return row;
}

// Accepts a finite float with optional spaces around it. The target is written on success alone,
// and may be null when just the answer is wanted, as in isValueText.
bool AdvanceSetting::parseValueText(const QString &text, float *value)
{
    // toFloat already refuses what lies outside float range or underflows to 0; "nan" and "inf"
    // read as numbers and are refused here.
    bool ok = false;
    const float parsed = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    if (value)
        *value = parsed;
    return true;
}

bool AdvanceSetting::isValueText(const QString &text)
{
    return parseValueText(text, nullptr);
}

// MAVLink carries a parameter name in a field of 16 characters. The ranges are spelled out because
// Qt's own letter test would also accept letters outside ASCII.
bool AdvanceSetting::isParamName(const QString &name)
{
    if (name.isEmpty() || name.size() > 16)
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!allowed)
            return false;
    }
    return true;
}

// Refuses only what it can judge: without metadata, or with a range that is not two numbers, the
// value passes. Both ends belong to the range, so for "1 100" the value 100 passes and 100.5 does
// not.
bool AdvanceSetting::withinMetaDataRange(const QString &name, float value) const
{
    const ParamMetaData *meta = metaDataFor(name);
    float minimum = 0.0f;
    float maximum = 0.0f;
    if (!meta || !rangeBounds(meta->range, &minimum, &maximum))
        return true;
    return minimum <= value && value <= maximum;
}

QString AdvanceSetting::skippedNote() const
{
    if (m_skippedLines == 0)
        return QString();
    // The last argument fills %n and lets a translation choose singular or plural.
    return tr("%n line(s) of the file were not uploaded: a name or a value no parameter can take, or a value "
              "outside the parameter's range.",
              nullptr, m_skippedLines);
}

QString AdvanceSetting::localFilePath(const QString &urlOrPath)
{
    // File dialogs hand over URLs; a plain path passes unchanged.
    const QUrl url(urlOrPath);
    return url.isLocalFile() ? url.toLocalFile() : urlOrPath;
}

// The order matters: buildRow looks up metadata while setData runs, so the metadata has to be
// loaded first.
int AdvanceSetting::dataList()
{
    loadParamMetaData();
    setData();
    m_rowModel.setRows(m_allRows);
    qDebug() << "AdvanceSetting: rows" << m_allRows.size();
    return int(m_allRows.size());
}

// Row i of m_allRows always belongs to parameter i of m_paramList, since both are rebuilt here
// together.
void AdvanceSetting::setData()
{
    m_allRows.clear();
    m_paramList = m_readDatabase.readAllParametersFromDatabase();
    for (const valueFromDB &param : qAsConst(m_paramList))
        m_allRows.append(buildRow(param));
}

// Filters the full set of rows, not the ones now shown, so a shorter text brings rows back; an
// empty text matches them all. A position in the filtered rows is not a position in m_paramList,
// which getValue and updateValue expect.
int AdvanceSetting::loadParameters(QString text)
{
    // The rows built by setData, one per cached parameter and in its order.
    QList<ParameterRow> matches;
    for (const ParameterRow &row : qAsConst(m_allRows)) {
        if (row.name.contains(text, Qt::CaseInsensitive))
            matches.append(row);
    }
    m_rowModel.setRows(matches);
    return int(matches.size());
}

QString AdvanceSetting::getParamId(int id)
{
    if (id < 0 || id >= m_paramList.size()) {
        if (!m_paramList.isEmpty())
            qDebug() << "AdvanceSetting: no parameter at position" << id;
        return QString();
    }
    return m_paramList.at(id).paramId;
}

float AdvanceSetting::getValue(int id)
{
    if (id < 0 || id >= m_paramList.size()) {
        qDebug() << "AdvanceSetting: no parameter at position" << id;
        return 0.0f;
    }
    return m_paramList.at(id).paramValue;
}

// Writes through the database object and leaves m_paramList and the rows as they are; they show
// what was read at the last dataList.
void AdvanceSetting::updateValue(int id, QString value)
{
    if (id < 0 || id >= m_paramList.size()) {
        qDebug() << "AdvanceSetting: no parameter at position" << id;
        return;
    }
    const QString name = m_paramList.at(id).paramId;
    float number = 0.0f;
    // The metadata range is the page's question to the operator; the number itself must be one.
    if (!parseValueText(value, &number)) {
        qDebug() << "AdvanceSetting: not writing" << name << "with value" << value;
        return;
    }
    m_readDatabase.writeParameter(name, number);
}

// Answers for a value typed by the operator. Unlike withinMetaDataRange, it refuses a name without
// metadata. A range, if there is one, decides alone; otherwise the value must be one of the listed
// options, and with neither present anything passes.
bool AdvanceSetting::validateParamValue(QString paramName, QString paramVal)
{
    qDebug() << "From validateParamValue:" << paramVal;
    float a = 0.0f;
    const bool isNumber = toNumber(paramVal, &a);
    const ParamMetaData *meta = metaDataFor(paramName);
    if (!meta)
        return false;
    if (!meta->range.isEmpty()) {
        float minimum = 0.0f;
        float maximum = 0.0f;
        if (!isNumber || !rangeBounds(meta->range, &minimum, &maximum))
            return false;
        return minimum <= a && a <= maximum;
    }
    if (meta->values.isEmpty())
        return true;
    const QStringList options = meta->values.split(QLatin1Char(','));
    qDebug() << "Values:" << meta->values;
    qDebug() << "Values:" << options.size();
    if (options.size() < 2 || !isNumber)
        return false;
    for (const QString &option : options) {
        float optionValue = 0.0f;
        // Takes the number before the colon: "1:On" gives 1, so "1" and "1.0" match it and "2"
        // does not.
        const bool optionIsNumber = toNumber(option.section(QLatin1Char(':'), 0, 0), &optionValue);
        qDebug() << "optionList:" << optionValue;
        if (optionIsNumber && optionValue == a)
            return true;
    }
    return false;
}

// Checks the file and fills the queue; the writing is left to sendnextParam. Each way out emits
// paramStatusChanged, with m_uploadError telling why nothing was started.
void AdvanceSetting::uploadParamToDevice(QString filePath)
{
    // Set before any check, so an upload still running no longer counts as Uploading and stops its
    // timer at the next tick.
    m_paramStatus = UploadRequested;
    m_uploadError.clear();
    m_skippedLines = 0;
    // A file URL is taken as the local file it names: cutting "file:///" off would leave
    // "file:///home/..." a relative path on this platform.
    filePath = localFilePath(filePath);
    if (!QFileInfo(filePath).isFile()) {
        qDebug() << "AdvanceSetting: no parameter file at" << filePath;
        m_uploadError = tr("There is no parameter file at %1.").arg(filePath);
        emit paramStatusChanged();
        return;
    }
    if (!MySerialPort::getInstance()->isSerialPortOpen()) {
        // Writes to a closed link go nowhere: the upload would end reporting success for nothing.
        qDebug() << "AdvanceSetting: link closed, upload refused";
        m_uploadError = tr("The vehicle is not connected.");
        m_uploadTimer.stop();
        emit paramStatusChanged();
        return;
    }
    m_uploadTimer.stop();
    QFile file(filePath);
    m_progress = 0;
    m_uploadCount = 0;
    m_uploadIndex = 0;
    m_paramStatus = UploadIdle;
    m_uploadList.clear();
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "AdvanceSetting: cannot open" << filePath << file.errorString();
        m_uploadError = tr("The parameter file cannot be read: %1").arg(file.errorString());
        emit paramStatusChanged();
        return;
    }
    // Refused before it is read: a parameter file is small, and anything else is not one. The
    // read is bounded as well, for a file that grows meanwhile.
    QByteArray bytes;
    // Asking for one byte more than allowed reveals a file that has grown past the limit since its
    // size was taken.
    if (QFileInfo(filePath).size() <= kMaxParamFileBytes)
        bytes = file.read(kMaxParamFileBytes + 1);
    file.close();
    if (QFileInfo(filePath).size() > kMaxParamFileBytes || bytes.size() > kMaxParamFileBytes) {
        qDebug() << "AdvanceSetting: parameter file too large" << filePath;
        m_uploadError = tr("The file is larger than a parameter file can be (%1 kB).").arg(kMaxParamFileBytes / 1024);
        emit paramStatusChanged();
        return;
    }
    // Needed for the range check below, as an upload may be started without dataList having run.
    loadParamMetaData();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QString text = QString::fromUtf8(bytes);
    // Editors on Windows start a UTF-8 file with a byte-order mark, which is no part of the first name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Lines without a comma, or with a "#" anywhere, are passed over and not counted as
        // skipped.
        if (!line.contains(QLatin1Char(',')) || line.contains(QLatin1Char('#')))
            continue;
        const QString name = line.section(QLatin1Char(','), 0, 0);
        const QString value = line.section(QLatin1Char(','), 1, 1);
        if (m_ParamIDList.contains(name))
            continue;
        float number = 0.0f;
        // The order counts: the range check uses the number that parseValueText has just filled
        // in.
        if (!isParamName(name) || !parseValueText(value, &number) || !withinMetaDataRange(name, number)) {
            qDebug() << "AdvanceSetting: skipping" << name.left(32) << "with value" << value.left(32);
            ++m_skippedLines;
            continue;
        }
        // The text is queued, not the number, and sendnextParam parses it again. A name that
        // occurs twice is queued twice in file order, so its later line is written last.
        m_uploadList.append(qMakePair(name, value));
        ++m_uploadCount;
    }
    if (m_uploadCount > 0) {
        m_uploadTimer.setInterval(m_uploadIntervalMs);
        m_uploadTimer.start();
        // The connection outlives the upload. Without UniqueConnection a second upload would add
        // another, and each update would then send two parameters.
        connect(MySerialPort::getInstance(), &MySerialPort::paramUpdated, this,
                &AdvanceSetting::paramSendImidiet, Qt::UniqueConnection);
        m_paramStatus = Uploading;
    } else {
        m_uploadError = tr("The file holds no parameter to upload.");
        if (m_skippedLines > 0)
            m_uploadError += QLatin1Char(' ') + skippedNote();
    }
    emit paramStatusChanged();
}

// Sends the next parameter as soon as one is reported updated, so the timer sets the pace only
// when no report comes. The status check is needed because the link also reports updates while no
// upload runs.
void AdvanceSetting::paramSendImidiet(QString lastParam, float lastParamVal)
{
    Q_UNUSED(lastParam)
    Q_UNUSED(lastParamVal)
    if (m_paramStatus != Uploading)
        return;
    // Starting a running timer begins its interval anew, so a tick does not follow right behind
    // this send.
    m_uploadTimer.start();
    sendnextParam();
}

void AdvanceSetting::stopUpload(int status, bool notify)
{
    m_paramStatus = status;
    m_uploadTimer.stop();
    if (notify)
        emit paramStatusChanged();
}

// Handles one queue entry per call. The end is noticed on the call after the last write: with
// three entries, calls one to three write and the fourth reports UploadFinished.
void AdvanceSetting::sendnextParam()
{
    if (m_paramStatus != Uploading) {
        m_uploadTimer.stop();
        return;
    }
    if (m_uploadCount == 0 || m_uploadIndex >= m_uploadCount) {
        stopUpload(UploadFinished, true);
        return;
    }
    if (!MySerialPort::getInstance()->isSerialPortOpen()) {
        qDebug() << "AdvanceSetting: link closed during the upload, stopped at" << m_uploadIndex << "of"
                 << m_uploadCount;
        // m_uploadIndex is the number of entries already handled, so it can be shown as it is.
        m_uploadError = tr("The link closed after %1 of %2 parameters.").arg(m_uploadIndex).arg(m_uploadCount);
        stopUpload(UploadRequested, true);
        return;
    }
    const QPair<QString, QString> &entry = m_uploadList.at(m_uploadIndex);
    float value = 0.0f;
    if (parseValueText(entry.second, &value)) {
        qDebug() << "Writing Param : " << entry.first << " Val : " << entry.second;
        m_readDatabase.writeParameter(entry.first, value);
    }
    ++m_uploadIndex;
    // Cut down to a whole percent: 1 of 3 gives 33, and 3 of 3 gives 100.
    m_progress = static_cast<int>(static_cast<float>(m_uploadIndex) / static_cast<float>(m_uploadCount) * 100.0f);
}

// Ends the upload without a signal. Parameters already written keep their new values, and later
// updates are ignored because the status is no longer Uploading.
void AdvanceSetting::cancelParamProcess()
{
    stopUpload(UploadFinished, false);
}

// Finds a short text that reads back as exactly the same float. Whole numbers below 1e15 are
// written out, so 1234567 does not become "1.23457e+06". Others try 6, 7 and 8 digits, which gives
// "0.1" for 0.1; nine digits are enough for any finite float.
QString AdvanceSetting::exportValueText(float value)
{
    const double v = static_cast<double>(value);
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(v, 'f', 0);
    for (int precision = 6; precision < 9; ++precision) {
        const QString text = QString::number(v, 'g', precision);
        if (text.toFloat() == value)
            return text;
    }
    return QString::number(v, 'g', 9);
}

bool AdvanceSetting::exportParameters()
{
    // Read apart from the list shown: the rows and their positions stay those setData built.
    const QList<valueFromDB> params = m_readDatabase.readAllParametersFromDatabase();
    QByteArray data;
    // Counts positions because exactValueAt takes one, so a parameter left out below must still
    // advance i.
    for (int i = 0; i < params.size(); ++i) {
        const valueFromDB &param = params.at(i);
        // A gap in the vehicle's indices lists as an empty name, which no upload could write.
        if (param.paramId.isEmpty())
            continue;
        data += param.paramId.toUtf8() + ',' + exportValueText(ReadDatabase::exactValueAt(i)).toUtf8() + '\n';
    }
    const QString path = getSavedFilePath() + QStringLiteral("/ParamFile.param");
    QString error;
    // The folder is not created: if it is missing, the export fails. An atomic save keeps an
    // earlier export whole when writing fails.
    if (!QDir(getSavedFilePath()).exists() || !saveFileAtomically(path, data, &error)) {
        qDebug() << " Could not open file for writing" << error;
        return false;
    }
    return true;
}

QString AdvanceSetting::getSavedFilePath()
{
    return QDir::homePath() + QStringLiteral("/Downloads");
}
