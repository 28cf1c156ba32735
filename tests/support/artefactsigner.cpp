/*
 * Writes XML permission artefacts and signs them by running the openssl command. The content is
 * produced twice from the same fields, expanded for the digest and short for the document; the
 * digest goes into SignedInfo, and SignedInfo is what gets signed. Keys pass between the steps as
 * files named after a stem, so makeKeyPair() has to run before a certificate is made, an artefact
 * is built with that key or the authority key is installed. Failure shows as an empty array or
 * false.
 */
#include "artefactsigner.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Both output channels are merged so that openssl's own message ends up in the error text. A
// program that cannot be started, one that runs over 60 s and a non-zero exit code all count as
// failure.
bool runOpenssl(const QStringList &args, QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

// One empty element, short or expanded.
QByteArray empty(const QByteArray &name, const QByteArray &attributes, bool expanded)
{
    // With name Pilot and attributes a="1" this gives <Pilot a="1"></Pilot> when expanded, else
    // <Pilot a="1"/>.
    return "<" + name + " " + attributes + (expanded ? "></" + name + ">" : "/>");
}

// The value goes in without escaping, so it has to be valid attribute text already.
QByteArray attr(const char *name, const QString &value)
{
    return QByteArray(name) + "=\"" + value.toUtf8() + "\"";
}

// Everything from "<UAPermission" up to the Signature.
QByteArray content(const ArtefactFields &s, bool expanded)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString start = s.flightStartTime.isEmpty() ? today + QStringLiteral("T10:00:00") : s.flightStartTime;
    const QString end = s.flightEndTime.isEmpty() ? today + QStringLiteral("T12:00:00") : s.flightEndTime;
    QByteArray x = "<UAPermission lastUpdated=\"" + today.toUtf8() + "T00:00:00\" ttl=\"" + today.toUtf8() + "\"";
    if (s.idOnUAPermission)
        x += " " + attr("permissionArtifactId", s.permissionArtifactId);
    x += " txnId=\"t-1\">\n";
    x += "<Permission" + (s.idOnUAPermission ? QByteArray() : " " + attr("permissionArtifactId", s.permissionArtifactId)) + ">\n";
    // The test is for null, not empty: a comment in inPermission with inPermissionHashed set to ""
    // is hashed as nothing, while a default-constructed inPermissionHashed falls back to
    // inPermission.
    x += expanded && !s.inPermissionHashed.isNull() ? s.inPermissionHashed : s.inPermission;
    x += "<Owner" + (s.withOperatorId ? " " + attr("operatorId", s.operatorId) : QByteArray()) + ">\n";
    x += empty("Pilot", "uaplNo=\"P1\" validTo=\"2030-01-01\"", expanded) + "\n</Owner>\n";
    QByteArray details;
    if (s.withUuid)
        details += attr("UUID", s.uuid) + " ";
    if (s.withUin)
        details += attr("uinNo", s.uinNo) + " ";
    details += "uaClass=\"SMALL\"";
    x += "<FlightDetails>\n" + empty("UADetails", details, expanded) + "\n";
    x += empty("FlightPurpose", attr("shortDesc", s.purpose), expanded) + "\n</FlightDetails>\n";
    QByteArray params = "adcNumber=\"ADC-1\" ficNumber=\"FIC-1\" " + attr("flightEndTime", end) + " "
        + attr("flightStartTime", start);
    if (s.withMaxAltitude)
        params += " " + attr("maxAltitude", s.maxAltitude);
    x += "<FlightParameters " + params + ">\n";
    if (s.withCoordinates) {
        x += "<Coordinates>\n";
        // An empty fence means the default one; leaving the coordinates out altogether takes
        // withCoordinates = false.
        const auto fence = s.fence.isEmpty() ? ArtefactSigner::defaultFence() : s.fence;
        for (const auto &p : fence)
            x += empty("Coordinate", attr("latitude", p.first) + " " + attr("longitude", p.second), expanded) + "\n";
        x += "</Coordinates>\n";
    }
    x += "</FlightParameters>\n</Permission>\n";
    return x;
}

// Leaves out the SignedInfo tags because they differ: the hashed form names the namespace itself,
// the document inherits it from Signature.
QByteArray signedInfoInner(const QByteArray &digest, bool expanded)
{
    return empty("CanonicalizationMethod", "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"", expanded)
        + empty("SignatureMethod", "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"", expanded)
        + "<Reference URI=\"\"><Transforms>"
        + empty("Transform", "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"", expanded)
        + "</Transforms>" + empty("DigestMethod", "Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"", expanded)
        + "<DigestValue>" + digest + "</DigestValue></Reference>";
}

} // namespace

QList<QPair<QString, QString>> ArtefactSigner::defaultFence()
{
    // Corners in order around a square of 0.001 degrees, from the south-west over the north-west;
    // the first point is not repeated at the end.
    return {{QStringLiteral("28.61394"), QStringLiteral("77.20901")},
            {QStringLiteral("28.61494"), QStringLiteral("77.20901")},
            {QStringLiteral("28.61494"), QStringLiteral("77.21001")},
            {QStringLiteral("28.61394"), QStringLiteral("77.21001")}};
}

bool ArtefactSigner::makeKeyPair(const QString &dir, const QString &stem, QString *error)
{
    QDir().mkpath(dir);
    const QString key = dir + QLatin1Char('/') + stem + QStringLiteral(".key");
    const QString pub = dir + QLatin1Char('/') + stem + QStringLiteral(".pem");
    // The public key is derived from the private key file, so the second command runs only once
    // the first has succeeded.
    return runOpenssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", key}, error)
        && runOpenssl({"pkey", "-in", key, "-pubout", "-out", pub}, error);
}

QByteArray ArtefactSigner::certificateBody(const QString &dir, const QString &stem, QString *error)
{
    const QString key = dir + QLatin1Char('/') + stem + QStringLiteral(".key");
    const QString cert = dir + QLatin1Char('/') + stem + QStringLiteral(".crt");
    if (!runOpenssl({"req", "-new", "-x509", "-key", key, "-subj", "/CN=Authority", "-days", "2", "-out", cert}, error))
        return QByteArray();
    QFile f(cert);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read ") + cert;
        return QByteArray();
    }
    QByteArray pem = f.readAll();
    // Only the marker lines and the outer white space go; the line breaks inside the Base64 text
    // stay.
    pem.replace("-----BEGIN CERTIFICATE-----", "").replace("-----END CERTIFICATE-----", "");
    return pem.trimmed();
}

QByteArray ArtefactSigner::signBase64(const QByteArray &data, const QString &privateKeyPath, QString *error)
{
    QTemporaryDir tmp;
    const QString in = tmp.filePath(QStringLiteral("data.bin"));
    const QString out = tmp.filePath(QStringLiteral("sig.bin"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        return QByteArray();
    // Closing writes out buffered data before openssl opens the file.
    f.close();
    // openssl hashes the input itself, so this takes the raw data and not a digest of it.
    if (!runOpenssl({"dgst", "-sha256", "-sign", privateKeyPath, "-out", out, in}, error))
        return QByteArray();
    QFile sig(out);
    return sig.open(QIODevice::ReadOnly) ? sig.readAll().toBase64() : QByteArray();
}

QByteArray ArtefactSigner::build(const ArtefactFields &fields, const QString &privateKeyPath, QString *error)
{
    const QByteArray tail = "</UAPermission>\n";
    // An enveloped signature is removed before the document is hashed, so the digest covers the
    // content followed directly by the closing tag. The XML declaration is not part of the
    // canonical form either.
    const QByteArray digest = QCryptographicHash::hash(content(fields, true) + tail, QCryptographicHash::Sha256).toBase64();
    // Follows SignedInfo both in the signed bytes and in the document, so a change here moves both
    // together.
    const QByteArray between = "\n";
    const QByteArray hashedSignedInfo = "<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"
        + signedInfoInner(digest, true) + "</SignedInfo>" + between;
    const QByteArray signature = signBase64(hashedSignedInfo, privateKeyPath, error);
    if (signature.isEmpty())
        return QByteArray();
    // Line breaks inside the value, as signers write them; they are not part of the Base64 text.
    QByteArray wrapped;
    // A 2048-bit key gives 256 signature bytes, which are 344 Base64 characters: five lines of 64
    // and one of 24.
    for (int i = 0; i < signature.size(); i += 64)
        wrapped += signature.mid(i, 64) + "\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + content(fields, false)
        + "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">\n<SignedInfo>" + signedInfoInner(digest, false)
        + "</SignedInfo>" + between + "<SignatureValue>" + wrapped + "</SignatureValue>" + fields.extraInSignature
        + "</Signature>" + tail;
}

bool ArtefactSigner::installAuthorityKey(const QString &dir, const QString &stem, QString *error)
{
    const QString from = dir + QLatin1Char('/') + stem + QStringLiteral(".pem");
    const QString to = QStringLiteral("NPNT/dgcaPubliceKey.pem");
    QString why;
    // The first step that fails sets the reason and skips the rest. The old key has to be removed
    // first because QFile::copy() does not overwrite a file.
    if (!QDir().mkpath(QStringLiteral("NPNT")))
        why = QStringLiteral("cannot make the NPNT folder");
    else if (QFile::exists(to) && !QFile::remove(to))
        why = QStringLiteral("cannot replace ") + to;
    else if (!QFile::copy(from, to))
        why = QStringLiteral("cannot copy ") + from + QStringLiteral(" to ") + to;
    if (error && !why.isEmpty())
        *error = why;
    return why.isEmpty();
}
