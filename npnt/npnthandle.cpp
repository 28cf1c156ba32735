/*
 * Turns a permission artefact, plain or Base64, into a filled NpntHandle. Loading keeps the text,
 * parses it into a tree of elements and records the byte offsets of the signature. It then matches
 * the fence to the mission plan, reads the altitude and header fields, and ends with the signature
 * check. The tree answers which element is meant, while the offsets tell which bytes are signed,
 * so both views must agree before a field is read. A handle takes one artefact at a time and must
 * be reset before the next load.
 */
#include "npnt/npnthandle.h"

#include "npnt/npnt_data_helper.h"
#include "npnt/npntfilestore.h"

#include <QDebug>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The copy ends in a zero byte, so the C string functions can read it. The handle's text fields
// are made this way and released by freeText.
char *copyText(const QByteArray &text)
{
    char *out = static_cast<char *>(std::malloc(size_t(text.size()) + 1));
    if (!out)
        return nullptr;
    std::memcpy(out, text.constData(), size_t(text.size()));
    out[text.size()] = '\0';
    return out;
}

// Takes the pointer by reference and nulls it, so a second reset, or a reset followed by the
// destructor, does not free twice.
void freeText(char *&text)
{
    std::free(text);
    text = nullptr;
}

// The whole document, elements only, under a nameless top node. False for text that is not
// well-formed; `hasDtd` tells of a DOCTYPE, which is never accepted.
std::unique_ptr<NpntXmlNode> parseXml(const QByteArray &text, bool *hasDtd)
{
    *hasDtd = false;
    QXmlStreamReader reader(text);
    auto top = std::make_unique<NpntXmlNode>();
    NpntXmlNode *current = top.get();
    // The reader also reports its end on a parse error, so malformed text leaves the loop normally
    // and hasError() below tells the two cases apart.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto child = std::make_unique<NpntXmlNode>();
            child->name = reader.qualifiedName().toString();
            child->attributes = reader.attributes();
            child->parent = current;
            // The plain pointer is taken before the move; the parent's `children` then owns the
            // node, and `current` and `parent` only refer to it.
            NpntXmlNode *raw = child.get();
            current->children.push_back(std::move(child));
            current = raw;
            break;
        }
        case QXmlStreamReader::EndElement:
            current = current->parent ? current->parent : top.get();
            break;
        case QXmlStreamReader::Characters:
            if (current != top.get())
                current->text += reader.text();
            break;
        // Parsing stops at once. The result is null as for malformed text, so the caller must look
        // at `hasDtd` first to report the right error.
        case QXmlStreamReader::DTD:
            *hasDtd = true;
            return nullptr;
        default:
            break;
        }
    }
    if (reader.hasError())
        return nullptr;
    return top;
}

// Walks depth first and adds a node before its descendants, so `out` is in document order. Names
// are compared with their prefix: "ds:Signature" does not match "Signature".
void collect(const NpntXmlNode *node, const QString &name, std::vector<const NpntXmlNode *> *out)
{
    for (const auto &c : node->children) {
        if (c->name == name)
            out->push_back(c.get());
        collect(c.get(), name, out);
    }
}

int countElements(const NpntXmlNode *node, const QString &name)
{
    std::vector<const NpntXmlNode *> found;
    collect(node, name, &found);
    return int(found.size());
}

// The first element of that name below `node` in document order, never looking inside `skip`
// (the signature, whose content is not part of the signed artefact content).
const NpntXmlNode *findElement(const NpntXmlNode *node, const QString &name, const NpntXmlNode *skip)
{
    // `skip` is compared by address and its whole subtree is passed over, so an element of the
    // same name inside it cannot be returned.
    for (const auto &c : node->children) {
        if (c.get() == skip)
            continue;
        if (c->name == name)
            return c.get();
        if (const NpntXmlNode *below = findElement(c.get(), name, skip))
            return below;
    }
    return nullptr;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Positions of "<name" where the name ends there (a blank, ">" or "/" follows).
QList<int> tagPositions(const QByteArray &text, const QByteArray &open)
{
    QList<int> out;
    int from = 0;
    for (;;) {
        const int at = text.indexOf(open, from);
        if (at < 0)
            return out;
        // The character after the name decides: "<Signature" is not reported at "<SignatureValue",
        // because "V" follows. A name that ends with the text counts as well.
        const int after = at + open.size();
        if (after >= text.size() || isBlank(text.at(after)) || text.at(after) == '>' || text.at(after) == '/')
            out.append(at);
        from = at + 1;
    }
}

// Only an XML declaration in UTF-8 (or none) and blanks may come before the artefact: nothing
// unsigned may change how the signed bytes are read.
bool prologIsPlain(const QByteArray &prolog)
{
    // Works on a copy with the UTF-8 byte order mark and the outer blanks removed; what is left
    // must be empty or exactly one declaration.
    QByteArray rest = prolog;
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest.remove(0, 3);
    rest = rest.trimmed();
    if (rest.isEmpty())
        return true;
    // A single "<" and a single ">" mean that nothing else can sit between the declaration's start
    // and its end.
    if (!rest.startsWith("<?xml") || !rest.endsWith("?>") || rest.count("<") != 1 || rest.count(">") != 1)
        return false;
    const int enc = rest.indexOf("encoding");
    if (enc < 0)
        return true;
    // Lower-casing makes encoding="UTF-8" and encoding='utf-8' both pass, while another encoding
    // such as "ISO-8859-1" is refused.
    const QByteArray value = rest.mid(enc).toLower();
    return value.contains("\"utf-8\"") || value.contains("'utf-8'");
}

// The text with every comment blanked, byte for byte, so offsets stay: a comment is not part of
// the signed document, so no structure and no field may be found in one. The parser has already
// refused text whose comments do not end.
QByteArray blankComments(const QByteArray &text)
{
    // Callers pass a view of the handle's own buffer. The first write to `out` gives it its own
    // storage, so the artefact text is not altered.
    QByteArray out = text;
    int from = 0;
    for (;;) {
        const int at = out.indexOf("<!--", from);
        if (at < 0)
            return out;
        // The search starts behind the four characters of "<!--", so the opening dashes cannot
        // double as the closing ones.
        const int end = out.indexOf("-->", at + 4);
        const int stop = end < 0 ? out.size() : end + 3;
        for (int i = at; i < stop; ++i)
            out[i] = ' ';
        from = stop;
    }
}

// Inside the signed region (comments blanked) there are no CDATA sections, declarations or
// processing instructions, and no "<" in an attribute value: then the digest rewrite means the
// same document as the bytes. A ">" may stand in an attribute value or in character data.
bool markupIsPlain(const QByteArray &region)
{
    // A small state machine: outside a tag, inside a tag, or inside a quoted value, where only the
    // same quote character ends the value.
    bool inTag = false;
    char quote = 0;
    for (int i = 0; i < region.size(); ++i) {
        const char c = region.at(i);
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '<')
                return false;
            continue;
        }
        if (inTag) {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                inTag = false;
            else if (c == '<')
                return false;
            continue;
        }
        if (c == '<') {
            // Comments are already blanks here, so a remaining "<!" starts a CDATA section or a
            // declaration, and "<?" a processing instruction.
            if (i + 1 < region.size() && (region.at(i + 1) == '!' || region.at(i + 1) == '?'))
                return false;
            inTag = true;
        }
    }
    // Text that stops inside a tag or a quoted value is refused too.
    return !inTag && !quote;
}

// The ">" that ends the tag starting at `from`, past any in its attribute values; -1 for none.
int tagEnd(const QByteArray &text, int from)
{
    // Remembers which quote opened the value, so for <Signature Id="a>b"> the result is the last
    // ">", not the one between a and b.
    char quote = 0;
    for (int i = from; i < text.size(); ++i) {
        const char c = text.at(i);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

// One UAPermission holding one Signature, "<UAPermission" < "<Signature" < "<SignedInfo>" <
// "<SignatureValue" < "</Signature>", each once, SignedInfo and SignatureValue children of that
// Signature with only blanks before SignedInfo, and the one DigestValue inside SignedInfo.
bool findSignatureLayout(NpntHandle *handle)
{
    // A view without a copy, valid only while handle->xmlText is. Structure is searched in `text`,
    // the prolog is judged in `raw`; both have the same length, so their offsets are
    // interchangeable.
    const QByteArray raw = QByteArray::fromRawData(handle->xmlText, handle->xmlTextSize);
    const QByteArray text = blankComments(raw);
    const NpntXmlNode *top = handle->xmlTree.get();
    handle->layout = NpntSignatureLayout();
    if (top->children.size() != 1 || top->children.front()->name != QLatin1String("UAPermission"))
        return false;
    const NpntXmlNode *root = top->children.front().get();
    // Counted at every depth of the document. With exactly one of each, the lookups by name below
    // cannot pick a different element from the one found in the bytes.
    for (const char *name : {"Signature", "SignedInfo", "SignatureValue", "DigestValue"}) {
        if (countElements(top, QLatin1String(name)) != 1)
            return false;
    }
    const NpntXmlNode *signature = findElement(top, QStringLiteral("Signature"), nullptr);
    const NpntXmlNode *signedInfo = findElement(top, QStringLiteral("SignedInfo"), nullptr);
    const NpntXmlNode *value = findElement(top, QStringLiteral("SignatureValue"), nullptr);
    const NpntXmlNode *digest = findElement(top, QStringLiteral("DigestValue"), nullptr);
    if (signature->parent != root || signedInfo->parent != signature || value->parent != signature)
        return false;
    // DigestValue may sit at any depth, so its ancestors are climbed until SignedInfo is met;
    // running out of parents means it lies elsewhere.
    const NpntXmlNode *up = digest->parent;
    while (up && up != signedInfo)
        up = up->parent;
    if (!up)
        return false;

    // The tree holds no byte offsets, so the same elements are located again in the text, and each
    // must again occur once.
    const QList<int> ua = tagPositions(text, "<UAPermission");
    const QList<int> sig = tagPositions(text, "<Signature");
    const QList<int> si = tagPositions(text, "<SignedInfo");
    const QList<int> sv = tagPositions(text, "<SignatureValue");
    const QList<int> end = tagPositions(text, "</Signature");
    if (ua.size() != 1 || sig.size() != 1 || si.size() != 1 || sv.size() != 1 || end.size() != 1)
        return false;
    // Demands the tags in their exact spelling, without attributes or blanks. signedContent relies
    // on this when it steps over "</Signature>" by a fixed length.
    if (text.indexOf("<SignedInfo>") != si.first() || text.indexOf("</Signature>") != end.first())
        return false;
    if (!(ua.first() < sig.first() && sig.first() < si.first() && si.first() < sv.first() && sv.first() < end.first()))
        return false;
    const int sigTagEnd = tagEnd(text, sig.first());
    // The opening tag must close before SignedInfo starts and must not be self-closing.
    if (sigTagEnd < 0 || sigTagEnd > si.first() || text.at(sigTagEnd - 1) == '/')
        return false;
    for (int i = sigTagEnd + 1; i < si.first(); ++i) {
        if (!isBlank(text.at(i)))
            return false;
    }
    // The prolog as written: no comment before the artefact either.
    if (!prologIsPlain(raw.left(ua.first())) || !markupIsPlain(text.mid(ua.first())))
        return false;
    // Stored only after every check has passed. `signatureNode` points into handle->xmlTree, so it
    // is valid only as long as that tree is.
    handle->layout.uaPermission = ua.first();
    handle->layout.signature = sig.first();
    handle->layout.signedInfo = si.first();
    handle->layout.signatureValue = sv.first();
    handle->layout.signatureEnd = end.first();
    handle->layout.signatureNode = signature;
    return true;
}

// The signed artefact content: UAPermission up to the Signature, then what follows it, without
// its comments.
QByteArray signedContent(const NpntHandle *handle)
{
    const QByteArray text = blankComments(QByteArray::fromRawData(handle->xmlText, handle->xmlTextSize));
    const NpntSignatureLayout &l = handle->layout;
    // A negative offset means no layout was recorded; the empty result then makes the text
    // searches find nothing.
    if (l.uaPermission < 0)
        return QByteArray();
    // 12 is the length of "</Signature>". With offsets 40, 500 and 900 for UAPermission, Signature
    // and its end tag, this joins bytes 40 to 499 with everything from 912 on.
    return text.mid(l.uaPermission, l.signature - l.uaPermission) + text.mid(l.signatureEnd + 12);
}

// Looks up a field's element in the signed part: the recorded signature node is skipped, so
// findSignatureLayout has to run first.
const NpntXmlNode *contentElement(const NpntHandle *handle, const char *name)
{
    if (!handle->xmlTree)
        return nullptr;
    return findElement(handle->xmlTree.get(), QLatin1String(name), handle->layout.signatureNode);
}

// A coordinate as the artefact writes it: blanks skipped, the longest numeric prefix, finite and
// within the world.
bool readCoordinate(const QString &text, double limit, float *out)
{
    // The Latin-1 bytes need a name of their own, because `start` and `end` point into them.
    const QByteArray bytes = text.toLatin1();
    const char *start = bytes.constData();
    char *end = nullptr;
    const float v = std::strtof(start, &end);
    // `end` equal to `start` means no number was read. The limit itself is allowed: latitude 90
    // passes and 90.5 does not. `out` is written only on success.
    if (end == start || !std::isfinite(v) || std::fabs(v) > limit)
        return false;
    *out = v;
    return true;
}

// A null text counts as having no dashes.
int dashCount(const char *text)
{
    int n = 0;
    for (const char *p = text; p && *p; ++p)
        n += *p == '-';
    return n;
}

} // namespace

// `found` separates a missing attribute from one present with an empty value, as both return an
// empty string.
QString NpntXmlNode::attribute(const QString &key, bool *found) const
{
    const bool has = attributes.hasAttribute(key);
    if (found)
        *found = has;
    return has ? attributes.value(key).toString() : QString();
}

// The context may be null here because the reset does not use it.
NpntHandle::~NpntHandle()
{
    npnt_reset_handle(nullptr, this);
}

// Only clears the two pointers; whatever they referred to is not released.
void npnt_init_context(NpntVerifyContext *context)
{
    if (!context)
        return;
    context->authorityKey = nullptr;
    context->verifyOperation = nullptr;
}

// Returns the handle to its empty state. Freeing and nulling xmlText is what lets
// npnt_load_artifact accept the handle again.
int npnt_reset_handle(NpntVerifyContext *, NpntHandle *handle)
{
    if (!handle)
        return NPNT_NO_HANDLE;
    freeText(handle->xmlText);
    handle->xmlLength = 0;
    handle->xmlTextSize = 0;
    // The strict setting is cleared as well, so it has to be set after a reset and before the load
    // it should apply to.
    handle->strictChecks = 0;
    handle->xmlTree.reset();
    handle->fence = NpntFence();
    freeText(handle->params.uinNo);
    freeText(handle->params.adcNumber);
    freeText(handle->params.ficNumber);
    handle->params.flightStartTime = tm{};
    handle->params.flightEndTime = tm{};
    freeText(handle->operatorId);
    freeText(handle->UUID);
    freeText(handle->permissionArtifactId);
    handle->fenceCoordinates.clear();
    handle->layout = NpntSignatureLayout();
    return NPNT_OK;
}

// The steps run in a fixed order and the first failure is returned. The text stays in the handle
// after a failure past the copy, so another attempt gives NPNT_HANDLE_IN_USE until
// npnt_reset_handle is called.
int npnt_load_artifact(NpntVerifyContext *context, NpntHandle *handle, const char *data, uint16_t size, bool base64)
{
    if (!handle)
        return NPNT_NO_HANDLE;
    if (handle->xmlText)
        return NPNT_HANDLE_IN_USE;
    if (!data)
        return NPNT_BAD_ARTIFACT;
    if (base64) {
        uint16_t decoded = 0;
        unsigned char *bytes = base64Decode(data, size, &decoded);
        if (!bytes)
            return NPNT_BAD_ARTIFACT;
        // The decoded bytes carry no terminator, so they are copied by length into a terminated
        // buffer and the decoder's buffer is freed straight away.
        handle->xmlText = copyText(QByteArray(reinterpret_cast<const char *>(bytes), decoded));
        std::free(bytes);
        handle->xmlLength = decoded;
        handle->xmlTextSize = decoded;
    } else {
        handle->xmlText = copyText(QByteArray(data, size));
        handle->xmlTextSize = size;
    }
    // Covers a failed allocation in either branch.
    if (!handle->xmlText)
        return NPNT_BAD_ARTIFACT;

    bool hasDtd = false;
    handle->xmlTree = parseXml(QByteArray::fromRawData(handle->xmlText, handle->xmlTextSize), &hasDtd);
    // Tested before the tree, since a DOCTYPE also leaves the tree null.
    if (hasDtd)
        return NPNT_BAD_SIGNATURE_STRUCTURE;
    if (!handle->xmlTree)
        return NPNT_BAD_ARTIFACT;
    // Every field below is read from the signed content only, so the layout comes first.
    if (!findSignatureLayout(handle))
        return NPNT_BAD_SIGNATURE_STRUCTURE;

    // The count stays local until the plan check has passed; `nverts` is set to 0 on the fence and
    // header failures, so no vertex count is left for a refused fence.
    const int8_t count = npnt_alloc_and_get_fence_points(context, handle);
    qDebug() << " npnt_alloc_and_get_fence_points : " << count;
    if (count < 1) {
        handle->fence.nverts = 0;
        return NPNT_BAD_FENCE;
    }
    if (npnt_check_fence_against_plan(context, handle) == NPNT_BAD_FENCE) {
        handle->fence.nverts = 0;
        return NPNT_BAD_FENCE;
    }
    handle->fence.nverts = count;
    npnt_get_max_altitude(context, handle, &handle->fence.maxAltitude);
    const int header = npnt_check_header_attributes(context, handle);
    if (header < 0) {
        handle->fence.nverts = 0;
        return header;
    }
    // The fields are already filled at this point, so a caller may rely on them only once this
    // result has been checked.
    return npnt_verify_xml_signature(context, handle);
}

// Reads the Coordinate children in document order and returns their number, or 0 when there is no
// Coordinates element. The list is cleared first, so a repeated call does not add to it.
int8_t npnt_alloc_and_get_fence_points(NpntVerifyContext *, NpntHandle *handle)
{
    handle->fenceCoordinates.clear();
    qDebug() << "Geofence Cordinates Parsed";
    const NpntXmlNode *coordinates = contentElement(handle, "Coordinates");
    if (!coordinates)
        return 0;
    int count = 0;
    for (const auto &c : coordinates->children) {
        if (c->name != QLatin1String("Coordinate"))
            continue;
        ++count;
        bool hasLat = false;
        bool hasLon = false;
        const QString lat = c->attribute(QStringLiteral("latitude"), &hasLat);
        const QString lon = c->attribute(QStringLiteral("longitude"), &hasLon);
        float latitude = 0;
        float longitude = 0;
        // One unreadable point refuses the whole fence: leaving it out would shift the later
        // points against the plan, which is compared index by index.
        if (!hasLat || !hasLon || !readCoordinate(lat, 90, &latitude) || !readCoordinate(lon, 180, &longitude))
            return NPNT_BAD_FENCE;
        handle->fenceCoordinates.append(QGeoCoordinate(double(latitude), double(longitude)));
        qDebug() << c->name << QString::number(double(latitude), 'g', 8) << QString::number(double(longitude), 'g', 8);
        if (count > 127)
            return NPNT_BAD_FENCE; // held as a signed 8-bit count: a fence has at most 127 points
    }
    return int8_t(count);
}

// Points are compared pairwise in order, so the same outline started from another corner does not
// match. The counts must be equal and at least one.
int npnt_check_fence_against_plan(NpntVerifyContext *, NpntHandle *handle)
{
    NPNT_Data_helper *npnt = NPNT_Data_helper::getInstance();
    const int planCount = npnt->getMissionWayPointsCount();
    if (planCount != handle->fenceCoordinates.size() || planCount < 1) {
        qDebug() << "Geofence validation failed";
        return NPNT_BAD_FENCE;
    }
    qDebug() << "Geofence cordinate list not empty";
    const QList<QGeoCoordinate> plan = npnt->getMissionWayPointsList();
    bool matching = plan.size() == planCount;
    for (int i = 0; i < planCount && i < plan.size(); ++i) {
        const QGeoCoordinate &p = plan.at(i);
        const QGeoCoordinate &f = handle->fenceCoordinates.at(i);
        qDebug() << "Actual Lat " << i << p.latitude() << " == PA Lat " << f.latitude();
        qDebug() << "Actual Lon " << i << p.longitude() << " == PA Lon " << f.longitude();
        // The artefact's values went through a float, so exact equality with the plan's doubles
        // would fail. Six significant digits are compared as text: 12.971598 and 12.971604 both
        // give 12.9716 and match, while 12.97166 gives 12.9717 and does not.
        if (QString::number(p.latitude(), 'g', 6) != QString::number(f.latitude(), 'g', 6)
            || QString::number(p.longitude(), 'g', 6) != QString::number(f.longitude(), 'g', 6))
            matching = false;
    }
    if (!matching) {
        qDebug() << "Geofence validation failed";
        return NPNT_BAD_FENCE;
    }
    return NPNT_OK;
}

// Returns -1 and leaves `maxAltitude` untouched when the element or attribute is missing, or the
// value is not finite or exceeds a million either way.
int npnt_get_max_altitude(NpntVerifyContext *, NpntHandle *handle, float *maxAltitude)
{
    const NpntXmlNode *params = contentElement(handle, "FlightParameters");
    bool has = false;
    const QString text = params ? params->attribute(QStringLiteral("maxAltitude"), &has) : QString();
    if (!params || !has)
        return -1;
    const double value = std::atof(text.toLatin1().constData());
    if (!std::isfinite(value) || std::fabs(value) > 1e6)
        return -1;
    *maxAltitude = float(value);
    qDebug() << "Altitude: " << *maxAltitude;
    return 0;
}

int npnt_check_header_attributes(NpntVerifyContext *context, NpntHandle *handle)
{
    // Kept in a local because the text searches below read its bytes through constData().
    const QByteArray content = signedContent(handle);
    const bool strict = handle->strictChecks != 0;
    const NpntXmlNode *root = handle->xmlTree ? findElement(handle->xmlTree.get(), QStringLiteral("UAPermission"), nullptr) : nullptr;
    freeText(handle->permissionArtifactId);
    // The root element's own attribute is preferred; the text search over the signed content runs
    // only when that gives nothing.
    handle->permissionArtifactId = npnt_copy_attribute(context, root, "permissionArtifactId");
    if (!handle->permissionArtifactId)
        npnt_find_attribute_text(context, content.constData(), "permissionArtifactId", &handle->permissionArtifactId);

    freeText(handle->operatorId);
    npnt_find_attribute_text(context, content.constData(), "operatorId", &handle->operatorId);
    // Four dashes is the count in the usual 8-4-4-4-12 form of an identifier. A missing operatorId
    // fails only in strict mode.
    if (strict && (!handle->operatorId || dashCount(handle->operatorId) != 4))
        return NPNT_BAD_OPERATOR_ID;

    const NpntXmlNode *details = contentElement(handle, "UADetails");
    freeText(handle->UUID);
    handle->UUID = npnt_copy_attribute(context, details, "UUID");
    if (strict && (!handle->UUID || dashCount(handle->UUID) == 3))
        return NPNT_BAD_UUID;
    freeText(handle->params.uinNo);
    handle->params.uinNo = npnt_copy_attribute(context, details, "uinNo");
    if (strict && (!handle->params.uinNo || std::strlen(handle->params.uinNo) != 7))
        return NPNT_BAD_UIN;

    const NpntXmlNode *params = contentElement(handle, "FlightParameters");
    freeText(handle->params.adcNumber);
    freeText(handle->params.ficNumber);
    // These two are optional: an absent attribute leaves a null pointer, which readers of the
    // handle must expect.
    handle->params.adcNumber = npnt_copy_attribute(context, params, "adcNumber");
    handle->params.ficNumber = npnt_copy_attribute(context, params, "ficNumber");

    // Temporary copies of the time texts, released together once both are parsed; a return added
    // in between would leak them.
    char *end = nullptr;
    char *start = nullptr;
    // Zeroed first because npnt_parse_time may leave the record untouched. A time left at zero
    // lies before 1900, so the window check then refuses the artefact.
    handle->params.flightEndTime = tm{};
    npnt_find_attribute_text(context, content.constData(), "flightEndTime", &end);
    if (end)
        npnt_parse_time(context, end, &handle->params.flightEndTime, strict);
    handle->params.flightStartTime = tm{};
    npnt_find_attribute_text(context, content.constData(), "flightStartTime", &start);
    if (start)
        npnt_parse_time(context, start, &handle->params.flightStartTime, strict);
    std::free(end);
    std::free(start);
    // Only a negative result is taken as a refusal, so each refusal code in
    // npnt_check_flight_window has to be below zero.
    if (npnt_check_flight_window(context, &handle->params.flightStartTime, &handle->params.flightEndTime) < 0)
        return NPNT_BAD_FLIGHT_WINDOW;
    return NPNT_OK;
}

void npnt_parse_time(NpntVerifyContext *, const char *text, tm *out, bool strict)
{
    qDebug() << text;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Fields that do not read stay 0, as the record was zeroed by the caller.
    const int got = std::sscanf(text, "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    // Nothing was read: sscanf gives 0 for text that does not match and a negative value for empty
    // text. A bare date such as 2021-03-09 reads three fields and means midnight.
    if (got <= 0)
        return;
    // Out-of-range fields would only be normalised by mktime into a different moment.
    if (y < 1900 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60) {
        *out = tm{};
        return;
    }
    // The sums may leave the normal range, and mktime carries them later: 20:45 becomes 25:75
    // here, which is 02:15 on the next day.
    if (strict) {
        h += 5;
        mi += 30;
    }
    // `tm` counts years from 1900 and months from zero, so 2021-03-09 is stored as 121, 2 and 9.
    out->tm_year = y - 1900;
    out->tm_mon = mo - 1;
    out->tm_mday = d;
    out->tm_hour = h;
    out->tm_min = mi;
    out->tm_sec = s;
}

int npnt_check_flight_window(NpntVerifyContext *context, tm *start, tm *end)
{
    // -1 lets mktime work out whether daylight saving applies.
    start->tm_isdst = -1;
    end->tm_isdst = -1;
    // mktime also normalises both records in place. The day comparisons below need that, as a
    // shifted time may have moved to another date.
    const time_t a = std::mktime(start);
    const time_t b = std::mktime(end);
    if (a == b)
        return NPNT_BAD_FLIGHT_WINDOW;
    // A window that ends before it starts permits nothing.
    if (b < a)
        return NPNT_BAD_FLIGHT_WINDOW;
    const time_t now = std::time(nullptr);
    tm today{};
    localtime_r(&now, &today);
    // Compares dates, not hours: a start earlier today gives 0 and passes, a start yesterday gives
    // -1 and is refused.
    if (npnt_day_difference(context, &today, start) < 0)
        return -1;
    if (npnt_day_difference(context, &today, end) < 0)
        return -1;
    return NPNT_OK;
}

// Days from `a` to `b`, negative when `b` is earlier. Only the date fields are used, so they must
// already be normalised.
int npnt_day_difference(NpntVerifyContext *, const tm *a, const tm *b)
{
    auto jdn = [](const tm *t) {
        const int Y = t->tm_year + 1900;
        const int M = t->tm_mon + 1;
        const int D = t->tm_mday;
        // January and February count as months 10 and 11 of the previous year, which puts the leap
        // day at the end. From 2024-02-28 to 2024-03-01 the result is 2.
        const int a1 = M <= 2 ? 1 : 0;
        const int y = Y + 4800 - a1;
        const int m = M + 12 * a1 - 3;
        return D + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
    };
    return jdn(b) - jdn(a);
}

// Works on plain text: finds the first occurrence of `name`, the next "=", then takes what lies
// between the following character and the next quote. When nothing is found or the value is empty,
// `*out` keeps its old value.
void npnt_find_attribute_text(NpntVerifyContext *, const char *xmlText, const char *name, char **out)
{
    if (!xmlText || !name || !out)
        return;
    const char *at = std::strstr(xmlText, name);
    if (!at)
        return;
    const char *eq = std::strchr(at + std::strlen(name), '=');
    // Checking the character after "=" keeps `eq + 2` within the terminated text.
    if (!eq || !eq[1])
        return;
    const char *value = eq + 2;
    const char *close = std::strpbrk(value, "\"'");
    if (!close || close == value)
        return;
    // `*out` must be null or come from malloc, since the old value is freed here. The caller owns
    // the new one.
    std::free(*out);
    *out = copyText(QByteArray(value, int(close - value)));
}

// Null means no element, no such attribute or no memory. An attribute that is present but empty
// gives an empty string, unlike the text search. The caller frees the result.
char *npnt_copy_attribute(NpntVerifyContext *, const NpntXmlNode *element, const char *name)
{
    if (!element || !name)
        return nullptr;
    bool found = false;
    const QString value = element->attribute(QLatin1String(name), &found);
    return found ? copyText(value.toUtf8()) : nullptr;
}
