// Permission artefacts made and signed with openssl at test time, checked by the artefact core:
// forged, edited and re-arranged artefacts against their codes, then the content checks.

#include "artefactsigner.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/npntfilestore.h"
#include "npnt/npnthandle.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using Fence = QList<QPair<QString, QString>>;

QList<QGeoCoordinate> toPlan(const QList<QPair<QString, QString>> &fence)
{
    QList<QGeoCoordinate> out;
    for (const auto &p : fence)
        out.append(QGeoCoordinate(p.first.toDouble(), p.second.toDouble()));
    return out;
}

// Only the first occurrence is replaced, so the search text must be specific enough to hit the
// right place. An empty input, such as a failed build, has no match either and comes back empty.
QByteArray replaceOnce(QByteArray text, const QByteArray &from, const QByteArray &to)
{
    const int at = text.indexOf(from);
    if (at < 0)
        return QByteArray(); // the fixture changed: the row then fails loudly
    return text.replace(at, from.size(), to);
}

// Dates are counted from today because the window check compares with the current day; fixed dates
// would stop passing. The time is appended as given, without any zone.
QString day(int offset, const char *time)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + QLatin1String(time);
}

} // namespace

// Each case builds an artefact, signs it with a key made for this run, loads it and compares the
// returned code. initTestCase makes the keys before a _data slot can sign with them; init runs
// before each row and restores the matching plan and the installed public key. The expected codes
// are 0 for accepted, -1 for refused structure, -3 for a signature that does not verify, -7 for
// text that cannot be decoded or parsed, -8 for a digest mismatch, -9 for an empty SignatureValue,
// -10 for the fence and -13 to -16 for the header fields.
class TestNpntHandle : public QObject
{
    Q_OBJECT
    QString m_keys;

    // A failed signing gives a warning and an empty artefact, which then fails in the calling
    // test. The key name selects the file in m_keys: "authority" matches the installed public key,
    // "other" does not.
    QByteArray build(const ArtefactFields &fields, const char *key = "authority")
    {
        QString error;
        const QByteArray xml = ArtefactSigner::build(fields, m_keys + QLatin1Char('/') + QLatin1String(key) + QStringLiteral(".key"), &error);
        if (xml.isEmpty())
            qWarning("%s", qPrintable(error));
        return xml;
    }

    // With false, the helper leaves the state of an installation without the public key: the
    // folder exists but the file does not.
    void provisionAuthorityKey(bool present = true)
    {
        if (present) {
            QString error;
            // QVERIFY2 in a helper only leaves the helper; the failure is recorded, yet the caller
            // goes on.
            QVERIFY2(ArtefactSigner::installAuthorityKey(m_keys, QStringLiteral("authority"), &error), qPrintable(error));
            return;
        }
        QDir().mkpath(QStringLiteral("NPNT"));
        QFile::remove(QStringLiteral("NPNT/dgcaPubliceKey.pem"));
    }

    // The reset comes first because loading into a handle that still holds an artefact is refused
    // with -5. strictChecks is set after it, so the reset cannot undo it. The length is 16 bits
    // wide, so a test artefact must stay below 65536 bytes.
    int load(const QByteArray &xml, bool strict, NpntHandle *handle, NpntVerifyContext *context)
    {
        npnt_reset_handle(context, handle);
        handle->strictChecks = strict ? 1 : 0;
        return npnt_load_artifact(context, handle, xml.constData(), uint16_t(xml.size()), false);
    }

private slots:
    void initTestCase()
    {
        m_keys = QDir::currentPath() + QStringLiteral("/keys");
        QString error;
        QVERIFY2(ArtefactSigner::makeKeyPair(m_keys, QStringLiteral("authority"), &error), qPrintable(error));
        // A second, equally valid pair lets a row carry a correct signature that the installed key
        // does not accept.
        QVERIFY2(ArtefactSigner::makeKeyPair(m_keys, QStringLiteral("other"), &error), qPrintable(error));
        // Fetching the store creates the NPNT folder that holds the public key.
        NpntFileStore::getInstance();
    }

    void init()
    {
        // A loaded artefact's fence is compared with this shared mission plan. fenceChecks
        // replaces it, so it is set again before every row.
        NPNT_Data_helper::getInstance()->setMissionWayPointsList(toPlan(ArtefactSigner::defaultFence()));
        provisionAuthorityKey();
    }

    void signatureChecks_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("expected");
        const ArtefactFields fields;
        // Later rows are made by editing this one artefact, so each differs from the accepted one
        // only in what its name says.
        const QByteArray authentic = build(fields);
        QTest::newRow("authentic") << authentic << 0;
        // The same text as in the row above; the word "Base64" in the row name makes the test
        // encode it before loading.
        QTest::newRow("authentic in Base64 is the same") << authentic << 0;
        QTest::newRow("content edited after signing")
            << replaceOnce(authentic, "maxAltitude=\"120\"", "maxAltitude=\"400\"") << -8;
        // The edit breaks both the digest and the match with the plan. Getting -10 and not -8
        // shows that the fence is reported before the digest.
        QTest::newRow("fence point moved after signing")
            << replaceOnce(authentic, "latitude=\"28.61494\"", "latitude=\"28.61495\"") << -10;
        // The content and its digest are right, so only the signature over SignedInfo can fail.
        QTest::newRow("signed by another key") << build(fields, "other") << -3;
        // The cut runs from the opening SignatureValue tag up to the end tag of Signature, so the
        // whole element goes. A missing element is a fault of structure (-1), while an empty one
        // in the next row has its own code.
        QTest::newRow("no SignatureValue")
            << replaceOnce(authentic, authentic.mid(authentic.indexOf("<SignatureValue>"),
                                                    authentic.indexOf("</Signature>") - authentic.indexOf("<SignatureValue>")),
                           QByteArray())
            << -1;
        QTest::newRow("empty SignatureValue")
            << replaceOnce(authentic, authentic.mid(authentic.indexOf("<SignatureValue>"),
                                                    authentic.indexOf("</Signature>") - authentic.indexOf("<SignatureValue>")),
                           "<SignatureValue></SignatureValue>")
            << -9;
        // 43 letters and one pad have the length of a Base64 SHA-256 digest, since 32 bytes take
        // 44 characters. The value is well-formed, so the rows using it are refused for where it
        // stands, not for how it looks.
        const QByteArray forgedDigest = "<DigestValue>" + QByteArray(43, 'A') + "=</DigestValue>";
        QTest::newRow("DigestValue between Signature and SignedInfo")
            << replaceOnce(authentic, "<SignedInfo>", forgedDigest + "<SignedInfo>") << -1;
        QTest::newRow("second DigestValue after SignatureValue")
            << replaceOnce(authentic, "</Signature>", "<Object>" + forgedDigest + "</Object></Signature>") << -1;
        // The artefact already has a proper signature; a further SignatureValue elsewhere in the
        // document is refused and not ignored.
        QTest::newRow("SignatureValue outside the Signature")
            << replaceOnce(authentic, "</UAPermission>", "<SignatureValue>AAAA</SignatureValue></UAPermission>") << -1;
        {
            // Nothing is added or lost here. The value only moves ahead of SignedInfo, which shows
            // that the order of the two is checked.
            QByteArray reordered = authentic;
            const int sv = reordered.indexOf("<SignatureValue>");
            const int end = reordered.indexOf("</Signature>");
            const QByteArray value = reordered.mid(sv, end - sv);
            reordered.remove(sv, end - sv);
            reordered = replaceOnce(reordered, "<SignedInfo>", value + "<SignedInfo>");
            QTest::newRow("SignatureValue before SignedInfo") << reordered << -1;
        }
        {
            // The blank after "<Signature" keeps the search from stopping at SignatureValue or
            // SignatureMethod. 12 is the length of the end tag, so the slice includes it.
            const int s = authentic.indexOf("<Signature ");
            const int e = authentic.indexOf("</Signature>") + 12;
            const QByteArray signature = authentic.mid(s, e - s);
            QTest::newRow("two Signatures") << replaceOnce(authentic, "</UAPermission>", signature + "</UAPermission>") << -1;
            QTest::newRow("Signature outside UAPermission")
                << replaceOnce(replaceOnce(authentic, signature, QByteArray()), "</UAPermission>\n",
                               "</UAPermission>\n" + signature)
                << -7; // two top elements: not well-formed
        }
        {
            // A genuine signature of the same key over another artefact's SignedInfo.
            ArtefactFields other;
            other.maxAltitude = QStringLiteral("60");
            const QByteArray otherXml = build(other);
            // Returns the element without its end tag. Both sides of the replacement are cut the
            // same way, so the end tag already in place still fits.
            const auto value = [](const QByteArray &x) {
                const int s = x.indexOf("<SignatureValue>");
                return x.mid(s, x.indexOf("</SignatureValue>") - s);
            };
            // SignedInfo and the digest stay untouched; the value was made with the right key but
            // over other bytes, so verification fails with -3.
            QTest::newRow("signature over other bytes") << replaceOnce(authentic, value(authentic), value(otherXml)) << -3;
            // The other artefact's whole Signature on this content: SignedInfo verifies, digest does not.
            const int s = otherXml.indexOf("<Signature ");
            const int e = otherXml.indexOf("</Signature>") + 12;
            const int as = authentic.indexOf("<Signature ");
            const int ae = authentic.indexOf("</Signature>") + 12;
            QTest::newRow("another artefact's signature")
                << replaceOnce(authentic, authentic.mid(as, ae - as), otherXml.mid(s, e - s)) << -8;
        }
        // A document type could define entities that change what the text means, so it is refused
        // even though the content below it is unchanged.
        QTest::newRow("DOCTYPE") << replaceOnce(authentic, "<UAPermission ", "<!DOCTYPE UAPermission [<!ENTITY a \"x\">]>\n<UAPermission ") << -1;
        // Genuine artefacts a signer may write: each is hashed in its canonical form.
        {
            ArtefactFields f;
            // Canonical XML leaves '>' as it is inside an attribute value but writes it as "&gt;"
            // in character data, so the two places need separate rows.
            f.purpose = QStringLiteral("Survey > 2 ha");
            const QByteArray inValue = build(f);
            QTest::newRow("'>' in an attribute value") << inValue << 0;
            QTest::newRow("'>' in an attribute value, edited after signing")
                << replaceOnce(inValue, "Survey > 2 ha", "Survey > 9 ha") << -8;
            f = ArtefactFields();
            f.inPermission = "<Remarks>Area > 2 ha, height > 30 m</Remarks>\n";
            // Holds the canonical form the signer hashes, while the field above is what gets
            // written to the file. The loader must arrive at the same bytes from the written form.
            f.inPermissionHashed = "<Remarks>Area &gt; 2 ha, height &gt; 30 m</Remarks>\n";
            const QByteArray inText = build(f);
            QTest::newRow("'>' in text") << inText << 0;
            // Both spellings have the same canonical form, so changing one into the other after
            // signing leaves the digest intact.
            QTest::newRow("'>' in text, written as &gt; instead")
                << replaceOnce(inText, "Area > 2 ha", "Area &gt; 2 ha") << 0;
            QTest::newRow("'>' in text, edited after signing") << replaceOnce(inText, "Area > 2", "Area > 3") << -8;
            // The counter-check: with the separate hashed form cleared, the signer hashes the raw
            // '>' and the digest no longer matches the canonical bytes. The lambda is called at
            // once to build the row's artefact.
            QTest::newRow("'>' in text hashed as written") << [&] {
                ArtefactFields raw = f;
                raw.inPermissionHashed = QByteArray();
                return build(raw);
            }() << -8;
            f = ArtefactFields();
            // The comment holds a tag and an attribute that the loader looks for, so a plain text
            // search through it would go wrong.
            f.inPermission = "<!-- issued for the survey; <Signature> operatorId=\"X-1\" -->\n";
            // Canonicalisation drops the comment but keeps the line break after it, so that single
            // character is still hashed.
            f.inPermissionHashed = "\n";
            const QByteArray commented = build(f);
            QTest::newRow("comment inside the signed content") << commented << 0;
            QTest::newRow("comment hashed as written") << [&] {
                ArtefactFields raw = f;
                raw.inPermissionHashed = QByteArray();
                return build(raw);
            }() << -8;
            // A comment is no part of the signed document: one added after signing changes
            // nothing signed, but markup beside it does.
            QTest::newRow("comment added after signing")
                << replaceOnce(authentic, "<Permission>", "<Permission><!-- note -->") << 0;
            // The new element sits right behind the comment's end. Leaving the comment out must
            // not swallow it, so the digest changes.
            QTest::newRow("element added beside a comment after signing")
                << replaceOnce(commented, "-->\n", "--><Note a=\"1\"/>\n") << -8;
            // SignedInfo is put in canonical form before its signature is checked, so the added
            // comment does not alter the signed bytes.
            QTest::newRow("comment in SignedInfo")
                << replaceOnce(authentic, "<SignedInfo>", "<SignedInfo><!-- rsa -->") << 0;
            QTest::newRow("comment after the Signature")
                << replaceOnce(authentic, "</Signature>", "</Signature><!-- end -->") << 0;
            // Inside the artefact a comment is accepted, but in front of the root element it is
            // refused.
            QTest::newRow("comment before the artefact") << replaceOnce(authentic, "<UAPermission ", "<!-- x -->\n<UAPermission ") << -1;
            // What a comment holds is not found as structure: it cannot take a SignatureValue's place.
            QTest::newRow("SignatureValue moved into a comment")
                << [&] {
                       QByteArray x = authentic;
                       const int sv = x.indexOf("<SignatureValue>");
                       // 17 is the length of the end tag, so the complete element is wrapped in
                       // the comment and then counts as missing.
                       const int end = x.indexOf("</SignatureValue>") + 17;
                       return replaceOnce(x, x.mid(sv, end - sv), "<!--" + x.mid(sv, end - sv) + "-->");
                   }()
                << -1;
            // The new attribute is neither in the hashed content, which leaves out the Signature,
            // nor in SignedInfo. It passes only if the quoted '>' is not taken for the end of the
            // tag.
            QTest::newRow("'>' in the Signature's attribute")
                << replaceOnce(authentic, "<Signature xmlns=", "<Signature Id=\"sig>1\" xmlns=") << 0;
        }
        // CDATA is well-formed XML, so the code is -1 for a construct that is not supported and
        // not -7 for a parse error. The same holds for the processing instruction below.
        QTest::newRow("CDATA in the signed content")
            << replaceOnce(authentic, "<Permission>", "<Permission><![CDATA[x]]>") << -1;
        QTest::newRow("processing instruction in the signed content")
            << replaceOnce(authentic, "<Permission>", "<Permission><?note x?>") << -1;
        // A bare '<' is not allowed in an attribute value, so the parser itself fails.
        QTest::newRow("'<' in an attribute value") << replaceOnce(authentic, "txnId=\"t-1\"", "txnId=\"t<1\"") << -7;
        QTest::newRow("not well-formed") << replaceOnce(authentic, "</Permission>", "</Permision>") << -7;
        // Only the declaration changes, not the bytes; an encoding other than UTF-8 is refused
        // outright.
        QTest::newRow("other encoding declared")
            << replaceOnce(authentic, "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"") << -1;
        // The name has 37 letters, more than the rewrite of empty elements can take. It gives up
        // with an error instead of cutting the name short.
        QTest::newRow("element name too long for the rewrite")
            << replaceOnce(authentic, "<Pilot ", "<PilotWithAnExceedinglyLongElementName ") << -1;
    }

    void signatureChecks()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, expected);
        // Catches a row whose edit no longer found its text, or whose signing failed, before the
        // empty input can produce a misleading code.
        QVERIFY(!xml.isEmpty());
        NpntVerifyContext context;
        npnt_init_context(&context);
        NpntHandle handle;
        int result = 0;
        // The row name selects the path: the text is encoded and the last argument tells the
        // loader to decode it.
        if (QByteArray(QTest::currentDataTag()).contains("Base64")) {
            const QByteArray text = xml.toBase64();
            result = npnt_load_artifact(&context, &handle, text.constData(), uint16_t(text.size()), true);
            // The handle reports the length after decoding, not the length of the Base64 text
            // passed in.
            QCOMPARE(int(handle.xmlLength), xml.size());
        } else {
            result = load(xml, false, &handle, &context);
        }
        QCOMPARE(result, expected);
        if (expected == 0) {
            // A SHA-256 digest is 32 bytes, which gives 43 Base64 characters and one pad; index 43
            // is therefore the last character.
            QCOMPARE(int(std::strlen(context.artefactDigestText)), 44);
            QCOMPARE(context.artefactDigestText[43], '=');
            QCOMPARE(int(handle.fence.nverts), 4);
            QCOMPARE(handle.fence.maxAltitude, 120.0f);
        }
    }

    void missingKeyFileFailsEveryArtefact()
    {
        // Without the key file nothing can be verified, so even a correctly signed artefact gets
        // the code of a bad signature. init puts the key back for the next test.
        provisionAuthorityKey(false);
        NpntVerifyContext context;
        NpntHandle handle;
        QCOMPARE(load(build(ArtefactFields()), false, &handle, &context), -3);
    }

    // Fields and fences hidden inside the Signature are not part of the signed content.
    void fieldsOnlyFromTheSignedContent()
    {
        NpntVerifyContext context;
        NpntHandle handle;
        ArtefactFields noOperator;
        noOperator.withOperatorId = false;
        // The operator id is present in the text but stands inside the Signature, which the digest
        // does not cover. Strict loading must report it as absent with -15.
        noOperator.extraInSignature = "<Object><Owner operatorId=\"OP-11-22-33-44\"></Owner></Object>";
        QCOMPARE(load(build(noOperator), true, &handle, &context), -15);

        ArtefactFields noFence;
        noFence.withCoordinates = false;
        QByteArray coordinates = "<Object><Coordinates>";
        // These are the very points of the plan, so the load would succeed if they were read from
        // there. The fence is demanded even in the lenient mode used here.
        for (const auto &p : ArtefactSigner::defaultFence())
            coordinates += "<Coordinate latitude=\"" + p.first.toUtf8() + "\" longitude=\"" + p.second.toUtf8() + "\"></Coordinate>";
        noFence.extraInSignature = coordinates + "</Coordinates></Object>";
        QCOMPARE(load(build(noFence), false, &handle, &context), -10);
        QCOMPARE(int(handle.fence.nverts), 0);

        // Nor what a signed comment holds: the fields come from the markup around it.
        ArtefactFields commented;
        // The comment belongs to the signed content, and its values differ from the real ones: had
        // the end time been read from it, tm_year would be 101.
        commented.inPermission = "<!-- <Owner operatorId=\"OP-9\"/> flightEndTime=\"2001-01-01T00:00:00\" -->\n";
        commented.inPermissionHashed = "\n";
        QCOMPARE(load(build(commented), true, &handle, &context), 0);
        QCOMPARE(QByteArray(handle.operatorId), QByteArray("OP-11-22-33-44"));
        QCOMPARE(handle.params.flightEndTime.tm_year, QDate::currentDate().year() - 1900);
    }

    void fenceChecks_data()
    {
        QTest::addColumn<Fence>("fence");
        QTest::addColumn<QList<QGeoCoordinate>>("plan");
        QTest::addColumn<int>("expected");
        const auto square = ArtefactSigner::defaultFence();
        QTest::newRow("same points") << square << toPlan(square) << 0;
        QList<QGeoCoordinate> close = toPlan(square);
        // The plan's first point carries more decimals than the artefact's text and still counts
        // as equal, whereas a step of 0.0003 degrees in a later row does not.
        close[0] = QGeoCoordinate(28.613942, 77.209013);
        QTest::newRow("equal to six digits") << square << close << 0;
        QList<QGeoCoordinate> reversed = toPlan(square);
        // The same four points in the opposite direction are refused, so points are compared
        // position by position and not as a set.
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("reverse order") << square << reversed << -10;
        QList<QGeoCoordinate> fourth = toPlan(square);
        fourth[2].setLatitude(fourth[2].latitude() + 0.0003);
        QTest::newRow("fourth decimal differs") << square << fourth << -10;
        // The first three points agree, so it is the differing count that decides.
        QTest::newRow("plan shorter") << square << toPlan(square).mid(0, 3) << -10;
        QList<QPair<QString, QString>> bad = square;
        // The plan keeps the intact value, and the code stems from the artefact's text alone.
        // "nan" needs its own row because C number parsing accepts it, and 95 because it parses
        // well but lies beyond a pole.
        bad[1].first = QStringLiteral("north");
        QTest::newRow("latitude not a number") << bad << toPlan(square) << -10;
        bad[1].first = QStringLiteral("nan");
        QTest::newRow("latitude not finite") << bad << toPlan(square) << -10;
        bad[1].first = QStringLiteral("95");
        QTest::newRow("latitude outside the world") << bad << toPlan(square) << -10;
        QList<QPair<QString, QString>> blanks = square;
        // Reading the number skips the blanks in front and stops at the first character that does
        // not fit, so this still gives 28.61394.
        blanks[0].first = QStringLiteral("  28.61394xyz");
        QTest::newRow("leading blanks and trailing junk") << blanks << toPlan(square) << 0;
        QList<QPair<QString, QString>> many127, many128;
        for (int i = 0; i < 128; ++i) {
            // Steps of 0.001 with three decimals run from 10.000 to 10.127, which keeps
            // neighbouring points distinct in the comparison.
            const QPair<QString, QString> p(QString::number(10 + i * 0.001, 'f', 3), QStringLiteral("77.5"));
            if (i < 127)
                many127.append(p);
            many128.append(p);
        }
        // 127 is the largest number of points a fence may have. With one more the plan still
        // agrees, yet the artefact is refused.
        QTest::newRow("127 points") << many127 << toPlan(many127) << 0;
        QTest::newRow("128 points") << many128 << toPlan(many128) << -10;
    }

    void fenceChecks()
    {
        // The alias is needed here: the comma inside the pair's template arguments would split the
        // macro's parameters.
        QFETCH(Fence, fence);
        QFETCH(QList<QGeoCoordinate>, plan);
        QFETCH(int, expected);
        ArtefactFields fields;
        fields.fence = fence;
        // Replaces the plan set by init. It must be done before loading, since the loader compares
        // the fence with it.
        NPNT_Data_helper::getInstance()->setMissionWayPointsList(plan);
        NpntVerifyContext context;
        NpntHandle handle;
        QCOMPARE(load(build(fields), false, &handle, &context), expected);
        // After a refusal the fence is empty, with no points left from the part that was read
        // before the error.
        QCOMPARE(int(handle.fence.nverts), expected == 0 ? fence.size() : 0);
    }

    void headerChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value"); // "-" for absent
        QTest::addColumn<int>("strict");
        QTest::addColumn<int>("lenient");
        // Three dashes are refused, while four or none are accepted. The formats of the UUID, UIN
        // and operator id count only in strict mode; the same artefact loads leniently.
        QTest::newRow("UUID with three dashes") << "uuid" << "A-B-C-D" << -14 << 0;
        QTest::newRow("UUID with four dashes") << "uuid" << "A-B-C-D-E" << 0 << 0;
        QTest::newRow("UUID without dashes") << "uuid" << "ABCDE" << 0 << 0;
        QTest::newRow("UUID absent") << "uuid" << "-" << -14 << 0;
        // "UIN001" has six characters and is refused in strict mode; the default "UIN0001" has
        // seven.
        QTest::newRow("UIN of six") << "uin" << "UIN001" << -16 << 0;
        QTest::newRow("UIN absent") << "uin" << "-" << -16 << 0;
        QTest::newRow("operator with one dash") << "operator" << "OP-1" << -15 << 0;
        QTest::newRow("operator absent") << "operator" << "-" << -15 << 0;
        // This window contains the present moment and is still refused: start and end both have to
        // fall on today. The check goes by day and not by clock, so the row "window today" passes
        // at any hour.
        QTest::newRow("window yesterday to tomorrow") << "window" << (day(-1, "10:00:00") + "|" + day(1, "10:00:00")) << -13 << -13;
        // The start has to lie truly before the end, and unlike the id formats the window is
        // checked in lenient mode too.
        QTest::newRow("window start equals end") << "window" << (day(0, "10:00:00") + "|" + day(0, "10:00:00")) << -13 << -13;
        QTest::newRow("window start after end") << "window" << (day(0, "12:00:00") + "|" + day(0, "10:00:00")) << -13 << -13;
        QTest::newRow("window today") << "window" << (day(0, "10:00:00") + "|" + day(0, "12:00:00")) << 0 << 0;
        QTest::newRow("window ended yesterday") << "window" << (day(-2, "10:00:00") + "|" + day(-1, "12:00:00")) << -13 << -13;
        // A missing height limit is no error in either mode.
        QTest::newRow("no maxAltitude") << "altitude" << "-" << 0 << 0;
    }

    void headerChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, strict);
        QFETCH(int, lenient);
        ArtefactFields fields;
        // "-" stands for a field left out of the artefact, which is a different case from an empty
        // value.
        const bool absent = value == QLatin1String("-");
        if (field == QLatin1String("uuid")) {
            fields.uuid = value;
            fields.withUuid = !absent;
        } else if (field == QLatin1String("uin")) {
            fields.uinNo = value;
            fields.withUin = !absent;
        } else if (field == QLatin1String("operator")) {
            fields.operatorId = value;
            fields.withOperatorId = !absent;
        } else if (field == QLatin1String("window")) {
            // The two times share one column, separated by '|', so every row has the same shape.
            fields.flightStartTime = value.section(QLatin1Char('|'), 0, 0);
            fields.flightEndTime = value.section(QLatin1Char('|'), 1, 1);
        } else if (field == QLatin1String("altitude")) {
            fields.withMaxAltitude = false;
        }
        const QByteArray xml = build(fields);
        NpntVerifyContext context;
        NpntHandle handle;
        // The strict window is shifted by 5:30; "today 10:00 to 12:00" stays on one day.
        QCOMPARE(load(xml, true, &handle, &context), strict);
        // The artefact is built once and loaded twice with the same handle; load() resets it in
        // between, so nothing of the strict run carries over.
        QCOMPARE(load(xml, false, &handle, &context), lenient);
        if (field == QLatin1String("altitude"))
            QCOMPARE(handle.fence.maxAltitude, 0.0f);
    }

    void strictTimesAreShiftedAndNormalised()
    {
        ArtefactFields fields;
        fields.flightStartTime = QStringLiteral("2024-03-05T10:00:00");
        // 20:45 plus 5:30 is 26:15, which has to be carried over to 02:15 on the next day. Without
        // normalising, the hour would stay at 26 and the day at 5.
        fields.flightEndTime = QStringLiteral("2024-03-05T20:45:00");
        NpntVerifyContext context;
        NpntHandle handle;
        QCOMPARE(load(build(fields), true, &handle, &context), -13); // a past day
        // The times are filled in before the window is refused, so they can be read although the
        // load failed.
        const tm &end = handle.params.flightEndTime;
        QCOMPARE(end.tm_year + 1900, 2024);
        // Months count from 0, so 2 is March.
        QCOMPARE(end.tm_mon, 2);
        QCOMPARE(end.tm_mday, 6);
        QCOMPARE(end.tm_hour, 2);
        QCOMPARE(end.tm_min, 15);
    }

    void handleLifecycleAndIds()
    {
        NpntVerifyContext context;
        NpntHandle handle;
        ArtefactFields fields;
        // With the id not on the root element, the loader has to find it elsewhere in the
        // document.
        fields.idOnUAPermission = false;
        const QByteArray xml = build(fields);
        QCOMPARE(npnt_load_artifact(&context, &handle, xml.constData(), uint16_t(xml.size()), false), 0);
        QCOMPARE(QByteArray(handle.permissionArtifactId), QByteArray("PA-0001")); // found by the text search
        QCOMPARE(QByteArray(handle.UUID), fields.uuid.toUtf8());
        QCOMPARE(QByteArray(handle.params.uinNo), QByteArray("UIN0001"));
        QCOMPARE(QByteArray(handle.operatorId), QByteArray("OP-11-22-33-44"));
        const char *before = handle.xmlText;
        // A second load into a filled handle is refused with -5 and changes nothing: the text
        // pointer stays the same, so the first artefact remains usable until the reset.
        QCOMPARE(npnt_load_artifact(&context, &handle, xml.constData(), uint16_t(xml.size()), false), -5);
        QCOMPARE(handle.xmlText, before);
        QCOMPARE(npnt_reset_handle(&context, &handle), 0);
        // The reset clears the pointers and the fence, so the handle neither refers to released
        // data nor blocks the next load.
        QVERIFY(!handle.xmlText && !handle.UUID && handle.fenceCoordinates.isEmpty());
        QCOMPARE(npnt_load_artifact(&context, &handle, xml.constData(), uint16_t(xml.size()), false), 0);
        QCOMPARE(npnt_reset_handle(&context, nullptr), -6);
        // The null handle is reported with -6 ahead of anything about the text, of which only ten
        // bytes are offered.
        QCOMPARE(npnt_load_artifact(&context, nullptr, xml.constData(), 10, false), -6);
        const QByteArray bad = "not base64 at all!";
        // Needed because the handle is filled again by the load above; otherwise -5 would come
        // back instead of the decoding error.
        npnt_reset_handle(&context, &handle);
        // Without the blanks and the '!', 14 Base64 characters remain, which is no whole number of
        // groups of four. Failed decoding shares the code -7 with XML that does not parse.
        QCOMPARE(npnt_load_artifact(&context, &handle, bad.constData(), uint16_t(bad.size()), true), -7);
    }

    void rewriteExpandsEmptyElementsWithAttributes_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("with attribute") << QByteArray("<SignatureMethod Algorithm=\"x\"/>") << QByteArray("<SignatureMethod Algorithm=\"x\"></SignatureMethod>");
        // Only empty elements with attributes are expanded; one without stays as it is, so the
        // result is not the full canonical form in this case.
        QTest::newRow("without attribute") << QByteArray("<A/>") << QByteArray("<A/>");
        // The blank before the slash is kept in the start tag and not carried into the end tag's
        // name.
        QTest::newRow("blank before slash") << QByteArray("<A x=\"1\" />") << QByteArray("<A x=\"1\" ></A>");
        QTest::newRow("plain elements") << QByteArray("<A><B>t</B></A>\n") << QByteArray("<A><B>t</B></A>\n");
        QTest::newRow("slash in a value") << QByteArray("<A href=\"a/b\"/>") << QByteArray("<A href=\"a/b\"></A>");
        // A "/>" inside quotes does not end the tag. The rewrite has to follow the quotes to find
        // the true end.
        QTest::newRow("'/>' in a value") << QByteArray("<A b=\"x/>y\"/>") << QByteArray("<A b=\"x/>y\"></A>");
        // In character data "/>" is plain text: no element is expanded, and only the '>' is
        // escaped.
        QTest::newRow("'>' in text") << QByteArray("<A x=\"1\">a/>b</A>") << QByteArray("<A x=\"1\">a/&gt;b</A>");
        // The comment is dropped together with the empty element inside it, which must not be
        // expanded into the output.
        QTest::newRow("comment left out") << QByteArray("<A><!-- <B x=\"1\"/> --></A>") << QByteArray("<A></A>");
        // A name read up to a blank runs into attributes written on the next line; the value's ">"
        // is still no character data.
        QTest::newRow("'>' in a value after a line break")
            << QByteArray("<A\nb=\"x>y\" c=\"z\">t</A>") << QByteArray("<A\nb=\"x>y\" c=\"z\">t</A>");
    }
    void rewriteExpandsEmptyElementsWithAttributes()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QByteArray got;
        // The rewrite is called directly, without a signature or a document around it, so a row
        // can use a bare fragment. The outcome comes through the return value and the text through
        // the last argument.
        QVERIFY(npnt_rewrite_stretch(in.constData(), in.size(), '\0', &got));
        // The comparison is exact to the byte because the digest is taken over such text; a single
        // extra blank would change it.
        QCOMPARE(got, out);
    }
};

// These tests form a program of their own, with their own main() and no graphical environment, so
// singletons and files start independently of the file store tests.
QTEST_GUILESS_MAIN(TestNpntHandle)
#include "tst_npnthandle.moc"
