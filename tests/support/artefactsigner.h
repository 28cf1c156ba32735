#ifndef ARTEFACTSIGNER_H
#define ARTEFACTSIGNER_H

#include <QByteArray>
#include <QGeoCoordinate>
#include <QList>
#include <QPair>
#include <QString>

// Permission artefacts made at test time and signed with the openssl command: the content and
// SignedInfo are hashed in their expanded form (an empty element with attributes written with its
// end tag), the document carries the short form, as an issuing authority's signer would do.
// Markup of the test's own goes in as written and is hashed in the canonical form the test gives
// for it (comments left out, ">" of character data as "&gt;").
struct ArtefactFields {
    QString permissionArtifactId = QStringLiteral("PA-0001");
    bool idOnUAPermission = true;            // else only on the Permission element
    QString operatorId = QStringLiteral("OP-11-22-33-44");
    bool withOperatorId = true;
    QString uuid = QStringLiteral("A1B2C3D4-0000-1111-2222-333344445555");
    bool withUuid = true;
    QString uinNo = QStringLiteral("UIN0001");
    bool withUin = true;
    QString flightStartTime;                 // "yyyy-MM-ddThh:mm:ss"; today 10:00 when empty
    QString flightEndTime;                   // today 12:00 when empty
    QString maxAltitude = QStringLiteral("120");
    bool withMaxAltitude = true;
    bool withCoordinates = true;
    QList<QPair<QString, QString>> fence;    // latitude, longitude as written
    QString purpose = QStringLiteral("Survey"); // FlightPurpose shortDesc, an attribute value
    QByteArray inPermission;                 // markup at the start of Permission, as written
    QByteArray inPermissionHashed;           // ... and as it is hashed; null: as written
    QByteArray extraInSignature;             // after SignatureValue, inside Signature (not signed)
};

class ArtefactSigner
{
public:
    // "<stem>.key" (private) and "<stem>.pem" (public, SubjectPublicKeyInfo) in `dir`.
    static bool makeKeyPair(const QString &dir, const QString &stem, QString *error);
    // The signed artefact; empty with `error` set when openssl failed.
    static QByteArray build(const ArtefactFields &fields, const QString &privateKeyPath, QString *error);
    // The four-point fence the default fields uses.
    static QList<QPair<QString, QString>> defaultFence();
    // A fence's points as coordinates (a plan that flies along it stays inside).
    static QList<QGeoCoordinate> coordinates(const QList<QPair<QString, QString>> &fence)
    {
        QList<QGeoCoordinate> out;
        for (const auto &p : fence)
            out.append(QGeoCoordinate(p.first.toDouble(), p.second.toDouble()));
        return out;
    }
    // A self-signed certificate for the key "<stem>.key" in `dir`, as the Base64 body of its PEM
    // (what an artefact's X509Certificate element carries); empty with `error` set on failure.
    static QByteArray certificateBody(const QString &dir, const QString &stem, QString *error);
    // The KeyInfo element that carries that certificate, for ArtefactFields::extraInSignature.
    static QByteArray keyInfo(const QByteArray &certificateBody)
    {
        return "<KeyInfo><X509Data><X509Certificate>" + certificateBody + "</X509Certificate></X509Data></KeyInfo>";
    }
    // The station's authority key: "<stem>.pem" of `dir` copied to "NPNT/dgcaPubliceKey.pem" of the
    // working directory, replacing one there.
    static bool installAuthorityKey(const QString &dir, const QString &stem, QString *error);
    // An RSA PKCS#1 v1.5 SHA-256 signature over `data`, Base64.
    static QByteArray signBase64(const QByteArray &data, const QString &privateKeyPath, QString *error);
};

#endif // ARTEFACTSIGNER_H
