#ifndef FIRMFILEDECODER_H
#define FIRMFILEDECODER_H

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// One run of contiguous Intel HEX data.
struct HexBlock
{
    quint16 address = 0;
    QByteArray bytes;
};

// Turns a firmware file (".bin", ".px4"/".apj", ".ihx") into an image the bootloader can write.
// Every outcome is reported as text on statusMessage while load runs.
class FirmFileDecoder : public QObject
{
    Q_OBJECT

public:
    // No board has more flash than this; larger sizes in a file are refused before allocating.
    static constexpr quint32 kMaxImageSize = 16u * 1024u * 1024u;

    explicit FirmFileDecoder(QObject *parent = nullptr);

    bool load(const QString &fileName, quint32 boardId);
    // Whether the file holds a firmware image this station can flash, before a board is known:
    // empty when it does, else why not. Writes nothing.
    static QString checkFile(const QString &fileName);

    quint32 imageSize() const { return m_imageSize; }
    QString binaryFileName() const { return m_binaryFileName; }
    bool isBinaryImage() const { return m_binaryImage; }
    quint16 hexBlockCount() const;
    bool hexBlock(quint16 index, quint16 &address, QByteArray &bytes) const;

signals:
    void errorMessage(QString errorString);
    void statusMessage(QString warningtring);

private:
    bool _binLoad(const QString &fileName);
    bool _jsonLoad(const QString &fileName);
    // Reads and parses a ".px4"/".apj" file and checks its keys.
    bool _jsonRead(const QString &fileName, QByteArray &raw, QJsonObject &object);
    bool _ihxLoad(const QString &fileName);
    bool _extractCompressedField(const QJsonObject &object, const QByteArray &rawFile, const QString &sizeKey,
                                 const QString &bytesKey, QByteArray &output);
    void _writeMetaData(const QJsonObject &object, const QByteArray &rawFile, const QString &sizeKey,
                        const QString &bytesKey, const QString &fileName, const QString &openFailure,
                        const QString &writeFailure);

    bool m_binaryImage = false;
    quint32 m_boardId = 0;
    QString m_binaryFileName;
    QList<HexBlock> m_hexBlocks;
    quint32 m_imageSize = 0;
};

#endif // FIRMFILEDECODER_H
