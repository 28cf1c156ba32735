/*
 * Builds KML text from waypoint and fence lists through a DOM tree, and turns the coordinates text
 * of a KML file back into geographic points. On the way out startDocument must run first, because
 * the append helpers create their nodes from m_document and hang them below m_root; writeDocument
 * then serialises the tree and hands the bytes to saveFileAtomically. On the way in
 * loadDomFromFile supplies the tree, parseCoordinateText splits the text into number lists, and
 * the helpers between the class methods pick elements and build rings. Points come back through a
 * reference parameter, while holes and load flags stay in members. KML puts longitude first and
 * QGeoCoordinate latitude first, so the order is swapped at each crossing.
 */
#include "mission/kmldocument.h"

#include "base/savefile.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {
const QString kKmlNamespace = QStringLiteral("http://www.opengis.net/kml/2.2");
const QString kGxNamespace = QStringLiteral("http://www.google.com/kml/ext/2.2");

double number(const QString &text)
{
    return text.toDouble(); // unreadable text gives 0
}

// The speed and gimbal figures of a row as one number form: a row typed "9", one read back as
// "9.000000" and one left empty (0) write the same tuple.
QString figure(double value)
{
    return WaypointData::valueText(value);
}

// The speed as the row shows it, in the display unit.
QString figure(const QString &text)
{
    return figure(number(text));
}
} // namespace

KmlDocument::KmlDocument() = default;

// KML colours are hex text in the order alpha, blue, green, red, the reverse of the usual RGB
// order. Pure red at opacity 0.5 gives alpha 127 (127.5 truncated) and the text "7f0000ff". The
// opacity is expected within 0 to 1, as each part has two digits.
QString KmlDocument::formatKmlColour(const QColor &colour, double opacity)
{
    const int alpha = static_cast<int>(opacity * 255);
    return QStringLiteral("%1%2%3%4")
        .arg(alpha, 2, 16, QLatin1Char('0'))
        .arg(colour.blue(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .toLower();
}

// Takes latitude first but writes longitude first, as KML demands: 52.5, 13.4, 100 becomes
// "13.4000000,52.5000000,100.00". Seven decimals of a degree resolve about a centimetre of
// latitude. Only the altitude is checked for NaN, so callers must pass a finite position.
QString KmlDocument::formatPointTuple(double latitude, double longitude, double altitude)
{
    const QString alt = std::isnan(altitude) ? QStringLiteral("0.00") : QString::number(altitude, 'f', 2);
    return QString::number(longitude, 'f', 7) + QLatin1Char(',') + QString::number(latitude, 'f', 7)
           + QLatin1Char(',') + alt;
}

// The parameters run pitch, roll, yaw but the text runs roll, pitch, yaw. All of them are strings,
// so the compiler will not notice a swapped pair at a call.
QString KmlDocument::formatWaypointTuple(double latitude, double longitude, double altitude, const QString &speed,
                                         const QString &pitch, const QString &roll, const QString &yaw)
{
    return formatPointTuple(latitude, longitude, altitude) + QLatin1Char(',') + speed + QLatin1Char(',') + roll
           + QLatin1Char(',') + pitch + QLatin1Char(',') + yaw;
}

// QDomElement is a handle to a shared node, so appending to the by-value parent still changes the
// caller's tree. The text goes in as a text node, which lets the serialiser escape characters such
// as & and <.
QDomElement KmlDocument::appendTextChild(QDomElement parent, const QString &tag, const QString &text)
{
    QDomElement child = m_document.createElement(tag);
    child.appendChild(m_document.createTextNode(text));
    parent.appendChild(child);
    return child;
}

void KmlDocument::appendLookAtElement(QDomElement parent, double latitude, double longitude, double altitude,
                                      const QString &speed, const QString &pitch, const QString &roll,
                                      const QString &yaw)
{
    // The same figures as the first waypoint tuple, but spread over named elements instead of
    // comma-separated positions.
    QDomElement lookAt = m_document.createElement(QStringLiteral("LookAt"));
    appendTextChild(lookAt, QStringLiteral("latitude"), QString::number(latitude, 'f', 7));
    appendTextChild(lookAt, QStringLiteral("longitude"), QString::number(longitude, 'f', 7));
    appendTextChild(lookAt, QStringLiteral("altitude"),
                    std::isnan(altitude) ? QStringLiteral("0.00") : QString::number(altitude, 'f', 2));
    appendTextChild(lookAt, QStringLiteral("speed"), speed);
    appendTextChild(lookAt, QStringLiteral("Roll"), roll);
    appendTextChild(lookAt, QStringLiteral("Pitch"), pitch);
    appendTextChild(lookAt, QStringLiteral("Yaw"), yaw);
    parent.appendChild(lookAt);
}

// The styles the mission placemarks refer to by id.
void KmlDocument::appendStyles()
{
    // The ids set here are the targets of the "#BalloonStyle" and "#MissionLineStyle" references
    // in saveMissionToFile; renaming one means changing both places.
    QDomElement balloon = m_document.createElement(QStringLiteral("Style"));
    balloon.setAttribute(QStringLiteral("id"), QStringLiteral("BalloonStyle"));
    QDomElement balloonStyle = m_document.createElement(QStringLiteral("BalloonStyle"));
    appendTextChild(balloonStyle, QStringLiteral("text"), QStringLiteral("$[description]"));
    balloon.appendChild(balloonStyle);
    m_root.appendChild(balloon);

    QDomElement line = m_document.createElement(QStringLiteral("Style"));
    line.setAttribute(QStringLiteral("id"), QStringLiteral("MissionLineStyle"));
    QDomElement lineStyle = m_document.createElement(QStringLiteral("LineStyle"));
    // The colour name "green" is the SVG one, #008000, so this writes "ff008000" rather than
    // full-strength green.
    appendTextChild(lineStyle, QStringLiteral("color"), formatKmlColour(QColor(QStringLiteral("green")), 1.0));
    appendTextChild(lineStyle, QStringLiteral("width"), QStringLiteral("4"));
    line.appendChild(lineStyle);
    m_root.appendChild(line);

    const QString red = formatKmlColour(QColor(QStringLiteral("red")), 0.5);
    QDomElement polygon = m_document.createElement(QStringLiteral("Style"));
    polygon.setAttribute(QStringLiteral("id"), QStringLiteral("SurveyPolygonStyle"));
    QDomElement polyStyle = m_document.createElement(QStringLiteral("PolyStyle"));
    appendTextChild(polyStyle, QStringLiteral("color"), red);
    polygon.appendChild(polyStyle);
    QDomElement polygonLine = m_document.createElement(QStringLiteral("LineStyle"));
    appendTextChild(polygonLine, QStringLiteral("color"), red);
    polygon.appendChild(polygonLine);
    m_root.appendChild(polygon);
}

void KmlDocument::startDocument(QDomElement *kml)
{
    // A new document drops the tree of the previous save, so one object can write several files in
    // a row. The kml element is created from the document but not appended to it, which is why
    // writeDocument receives it separately.
    m_document = QDomDocument();
    *kml = m_document.createElement(QStringLiteral("kml"));
    m_root = m_document.createElement(QStringLiteral("Document"));
    kml->appendChild(m_root);
}

bool KmlDocument::writeDocument(const QDomElement &kml, const QString &path)
{
    // The whole text is built in memory first, so the file step starts only with complete bytes.
    QByteArray bytes;
    {
        // The scope ends before bytes is used: QTextStream holds text back and flushes it to the
        // buffer when it is destroyed. Without the inner block the saved bytes could be cut short
        // or empty. The stream is declared after the buffer, so it also goes first.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QTextStream stream(&buffer);
        stream.setCodec("UTF-8");
        // The XML declaration is saved by hand ahead of the root element, since kml.save writes
        // only that element and its children. Its encoding must agree with the codec set on the
        // stream.
        m_document
            .createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""))
            .save(stream, 1);
        kml.save(stream, 1);
    }
    QString error;
    if (!saveFileAtomically(path, bytes, &error)) {
        qDebug() << "KmlDocument: cannot write" << path << error;
        return false;
    }
    qDebug() << "kml Data :" << kml.text().simplified();
    return true;
}

// Writes the plan twice over: the first row as a single Point in the "Items" folder, and all rows
// as one LineString named "Flight Path". Returns false for an empty list, otherwise the result of
// writeDocument.
bool KmlDocument::saveMissionToFile(QList<WaypointData> items, QString path)
{
    if (items.isEmpty())
        return false;
    qDebug() << "KML file path :" << path;

    struct Point {
        double lat, lon, alt;
    };
    // Entry i belongs to row i. The tuple loop further down pairs points.at(i) with items.at(i),
    // so no row may be skipped while this list is filled.
    QList<Point> points;
    QList<QGeoCoordinate> logged;
    for (const WaypointData &item : qAsConst(items)) {
        // KML altitudes are metres, whatever unit the operator enters them in.
        const double metres = item.getAltitudeInMeters().isEmpty() ? number(item.getAltitude()) : item.altitudeMeters();
        // A row without a position writes 0, as its empty text always did.
        points.append({std::isfinite(item.latitude()) ? item.latitude() : 0.0,
                       std::isfinite(item.longitude()) ? item.longitude() : 0.0, metres});
        logged.append(QGeoCoordinate(points.last().lat, points.last().lon, points.last().alt));
    }
    qDebug() << "Geocoordinates list :" << logged;

    QDomElement kml;
    startDocument(&kml);
    kml.setAttribute(QStringLiteral("xmlns"), kKmlNamespace);
    appendTextChild(m_root, QStringLiteral("name"), QStringLiteral("Vantrel KML"));
    appendTextChild(m_root, QStringLiteral("open"), QStringLiteral("1"));
    appendStyles();

    // Both first() calls rely on the empty list having been turned away at the top. The references
    // stay good because neither list changes from here on.
    const WaypointData &first = items.first();
    const Point &p0 = points.first();
    QDomElement folder = m_document.createElement(QStringLiteral("Folder"));
    appendTextChild(folder, QStringLiteral("name"), QStringLiteral("Items"));
    QDomElement firstMark = m_document.createElement(QStringLiteral("Placemark"));
    appendTextChild(firstMark, QStringLiteral("name"), QStringLiteral("0"));
    appendTextChild(firstMark, QStringLiteral("styleUrl"), QStringLiteral("#BalloonStyle"));
    QDomElement point = m_document.createElement(QStringLiteral("Point"));
    appendTextChild(point, QStringLiteral("altitudeMode"), QStringLiteral("absolute"));
    appendTextChild(point, QStringLiteral("coordinates"),
                    formatWaypointTuple(p0.lat, p0.lon, p0.alt, figure(first.getSpeed()), figure(first.gimbalPitchDegrees()),
                                        figure(first.gimbalRollDegrees()), figure(first.gimbalYawDegrees())));
    appendTextChild(point, QStringLiteral("extrude"), QStringLiteral("1"));
    firstMark.appendChild(point);
    folder.appendChild(firstMark);
    m_root.appendChild(folder);

    QDomElement flightPath = m_document.createElement(QStringLiteral("Placemark"));
    appendTextChild(flightPath, QStringLiteral("styleUrl"), QStringLiteral("#MissionLineStyle"));
    appendTextChild(flightPath, QStringLiteral("name"), QStringLiteral("Flight Path"));
    appendTextChild(flightPath, QStringLiteral("visibility"), QStringLiteral("1"));
    appendLookAtElement(flightPath, p0.lat, p0.lon, p0.alt, figure(first.getSpeed()), figure(first.gimbalPitchDegrees()),
                        figure(first.gimbalRollDegrees()), figure(first.gimbalYawDegrees()));
    QDomElement line = m_document.createElement(QStringLiteral("LineString"));
    appendTextChild(line, QStringLiteral("extruder"), QStringLiteral("1"));
    appendTextChild(line, QStringLiteral("tessellate"), QStringLiteral("1"));
    appendTextChild(line, QStringLiteral("altitudeMode"), QStringLiteral("absolute"));
    QString tuples;
    for (int i = 0; i < items.size(); ++i) {
        const WaypointData &item = items.at(i);
        // Each row ends with a line feed, the white space that separates tuples in KML. A row at
        // 13.4 east, 52.5 north and 100 m starts with "13.4000000,52.5000000,100.00", followed by
        // speed, roll, pitch and yaw.
        tuples += formatWaypointTuple(points.at(i).lat, points.at(i).lon, points.at(i).alt, figure(item.getSpeed()),
                                      figure(item.gimbalPitchDegrees()), figure(item.gimbalRollDegrees()), figure(item.gimbalYawDegrees()))
                  + QLatin1Char('\n');
    }
    appendTextChild(line, QStringLiteral("coordinates"), tuples);
    flightPath.appendChild(line);
    m_root.appendChild(flightPath);

    return writeDocument(kml, path);
}

// Each vertex becomes a Placemark with its own Point, in list order; the boundary itself is not
// written as a Polygon. The altitude number is written as entered, without the conversion to
// metres that saveMissionToFile makes.
bool KmlDocument::saveFenceToFile(QList<GeofenceData> vertices, QString path)
{
    if (vertices.isEmpty())
        return false;
    QDomElement kml;
    startDocument(&kml);
    kml.setAttribute(QStringLiteral("xmlns"), kKmlNamespace);
    kml.setAttribute(QStringLiteral("xmlns:gx"), kGxNamespace);
    m_root.setAttribute(QStringLiteral("id"), QStringLiteral("13"));
    for (int i = 0; i < vertices.size(); ++i) {
        const GeofenceData &v = vertices.at(i);
        QDomElement mark = m_document.createElement(QStringLiteral("Placemark"));
        // Ids must be unique within the document, which itself has 13. Points take the even
        // numbers from 14 and placemarks the odd ones from 15: vertex 0 gets 14 and 15, vertex 1
        // gets 16 and 17.
        mark.setAttribute(QStringLiteral("id"), QString::number(15 + 2 * i));
        appendTextChild(mark, QStringLiteral("name"), QString::number(i + 1));
        QDomElement point = m_document.createElement(QStringLiteral("Point"));
        point.setAttribute(QStringLiteral("id"), QString::number(14 + 2 * i));
        appendTextChild(point, QStringLiteral("coordinates"),
                        formatPointTuple(number(v.getLatitude()), number(v.getLongitude()), number(v.getAltitude())));
        mark.appendChild(point);
        m_root.appendChild(mark);
    }
    return writeDocument(kml, path);
}

// A missing, unreadable or malformed file gives a null document. Looking up tags in that finds
// nothing, so the readers need no check of their own and end in their "Unable to find" branches.
QDomDocument KmlDocument::loadDomFromFile(QString path)
{
    QFile file(path);
    if (!file.exists()) {
        qDebug() << "KML File not found :" << path;
        return QDomDocument();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Unable to open KML file:" << path;
        return QDomDocument();
    }
    QDomDocument doc;
    // The false turns namespace processing off, so tag names stay as written and the lookups match
    // elements without a prefix.
    if (!doc.setContent(&file, false)) {
        qDebug() << "Unable to parse KML file:" << path;
        return QDomDocument();
    }
    return doc;
}

QList<QList<double>> KmlDocument::parseCoordinateText(const QString &text)
{
    // Tuples are separated by white space; some writers also put blanks around the commas inside a
    // tuple. A piece that ends in a comma continues into the next one, unless it already holds the
    // six commas of the station's own seven-value tuple, whose last texts may be empty ("5,,,").
    constexpr int kTupleCommas = 6;
    QStringList pieces;
    // simplified() turns line feeds, tabs and runs of blanks into single blanks, so one split
    // handles every kind of white space.
    for (const QString &piece : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Traced on "13.4 , 52.5": "13.4" starts a piece, "," begins with a comma and joins it,
        // and "52.5" joins because the piece now ends in a comma, giving "13.4,52.5". The comma
        // count keeps a full seven-value tuple with empty last texts from swallowing the longitude
        // of the next tuple.
        const bool continues = !pieces.isEmpty()
                               && (piece.startsWith(QLatin1Char(','))
                                   || (pieces.last().endsWith(QLatin1Char(','))
                                       && pieces.last().count(QLatin1Char(',')) < kTupleCommas));
        if (continues)
            pieces.last() += piece;
        else
            pieces.append(piece);
    }
    QList<QList<double>> tuples;
    for (const QString &part : qAsConst(pieces)) {
        const QStringList fields = part.split(QLatin1Char(','));
        // A tuple needs a longitude and a latitude; anything shorter is no position.
        if (fields.size() < 2)
            continue;
        // Holds two or three numbers, so callers may read indexes 0 and 1 unchecked but must test
        // the size before index 2. Speed and gimbal values from the fourth field on are not kept,
        // and a field that is no number counts as 0.
        QList<double> values;
        for (int i = 0; i < fields.size() && i < 3; ++i)
            values.append(fields.at(i).toDouble());
        tuples.append(values);
    }
    return tuples;
}

// Sums twice the signed area between each edge and the equator; positive means clockwise. For the
// corners (lat, lon) 0,0 then 1,0 then 1,1 then 0,1 the terms are 0, 2, 0, 0, so the sum is 2 and
// the ring stays; the opposite order gives -2 and is reversed. An empty ring or one without area
// sums to 0 and stays as it is.
void KmlDocument::orientRingClockwise(QList<QGeoCoordinate> &ring)
{
    const int n = ring.size();
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const QGeoCoordinate &a = ring.at(i);
        // The modulo joins the last corner to the first. If the ring already repeats its first
        // point, that extra edge has no length and adds 0, so open and closed rings both work.
        const QGeoCoordinate &b = ring.at((i + 1) % n);
        sum += (b.latitude() + a.latitude()) * (b.longitude() - a.longitude());
    }
    if (sum < 0.0)
        std::reverse(ring.begin(), ring.end());
}

namespace {
// Takes the outer ring of the first Polygon in the document. A missing element at any step yields
// a null element that the next step passes on, so the caller needs just one isNull check at the
// end.
QDomElement ringCoordinates(const QDomDocument &doc)
{
    return doc.elementsByTagName(QStringLiteral("Polygon"))
        .at(0)
        .firstChildElement(QStringLiteral("outerBoundaryIs"))
        .firstChildElement(QStringLiteral("LinearRing"))
        .firstChildElement(QStringLiteral("coordinates"));
}

// Looks at the same first Polygon as ringCoordinates, so holes and outer ring belong together. An
// inner boundary without a coordinates element is left out, and so is not counted either.
QList<QDomElement> holeCoordinates(const QDomDocument &doc)
{
    QList<QDomElement> holes;
    const QDomElement polygon = doc.elementsByTagName(QStringLiteral("Polygon")).at(0).toElement();
    for (QDomElement inner = polygon.firstChildElement(QStringLiteral("innerBoundaryIs")); !inner.isNull();
         inner = inner.nextSiblingElement(QStringLiteral("innerBoundaryIs"))) {
        const QDomElement text =
            inner.firstChildElement(QStringLiteral("LinearRing")).firstChildElement(QStringLiteral("coordinates"));
        if (!text.isNull())
            holes.append(text);
    }
    return holes;
}

// Compares longitude and latitude exactly and ignores altitude. That suits a closing point written
// with the same text as the first, since equal texts parse to equal numbers; a repeat rounded
// differently does not count as closing.
bool samePosition(const QList<double> &a, const QList<double> &b)
{
    return a.at(0) == b.at(0) && a.at(1) == b.at(1);
}

// A LineString whose last point repeats its first, with three distinct corners at least.
bool isClosedLine(const QList<QList<double>> &tuples)
{
    // A triangle needs four tuples, A B C A; an out-and-back line A B A has three and stays a
    // line. The size test must come first, because first() and last() need a list that is not
    // empty.
    return tuples.size() >= 4 && samePosition(tuples.first(), tuples.last());
}

// The corners of a ring's tuples without the closing repeat (a ring written without one keeps
// all its corners).
QList<QGeoCoordinate> ringCorners(const QList<QList<double>> &tuples)
{
    int n = tuples.size();
    // A single tuple is its own first and last, so without n > 1 it would be taken for a closing
    // repeat and dropped.
    if (n > 1 && samePosition(tuples.first(), tuples.last()))
        --n;
    QList<QGeoCoordinate> ring;
    // Index 1 is the latitude and index 0 the longitude. Altitudes are dropped here, unlike in
    // withAltitude.
    for (int i = 0; i < n; ++i)
        ring.append(QGeoCoordinate(tuples.at(i).at(1), tuples.at(i).at(0)));
    return ring;
}

// A tuple of two values gets altitude 0, so the path points always carry an altitude.
QGeoCoordinate withAltitude(const QList<double> &t)
{
    return QGeoCoordinate(t.at(1), t.at(0), t.size() > 2 ? t.at(2) : 0.0);
}
} // namespace

// A LineString takes precedence over a Polygon, and only the first of either is read. The list is
// cleared up front, so a failed read leaves it empty. An element whose coordinates hold no tuple
// still returns true, with an empty list.
bool KmlDocument::readPathFromFile(QString path, QList<QGeoCoordinate> &coordinates)
{
    coordinates.clear();
    const QDomDocument doc = loadDomFromFile(path);
    const QDomNodeList lines = doc.elementsByTagName(QStringLiteral("LineString"));
    if (!lines.isEmpty()) {
        m_lineStringLoaded = true;
        const QDomElement text = lines.at(0).firstChildElement(QStringLiteral("coordinates"));
        if (text.isNull()) {
            qDebug() << "Unable to find coordinates node in KML";
            return false;
        }
        const QList<QList<double>> tuples = parseCoordinateText(text.text());
        m_pathHolesLeftOut = 0;
        // A closed line flies round once: its closing repeat is no waypoint of its own.
        const int n = isClosedLine(tuples) ? tuples.size() - 1 : tuples.size();
        // For A B C D A, n is 4 and the path is A B C D. An open line keeps all its points, in
        // file order.
        for (int i = 0; i < n; ++i)
            coordinates.append(withAltitude(tuples.at(i)));
        return true;
    }
    qDebug() << "Unable to find LineString node in KML";
    m_lineStringLoaded = false;
    if (doc.elementsByTagName(QStringLiteral("Polygon")).isEmpty()) {
        qDebug() << "Unable to find Polygon node in KML";
        return false;
    }
    m_polygonLoaded = true;
    const QDomElement text = ringCoordinates(doc);
    if (text.isNull()) {
        qDebug() << "Unable to find coordinates node in KML";
        return false;
    }
    // Uses withAltitude rather than ringCorners, so altitudes survive and a closing repeat stays:
    // the path ends where it began. Reversing such a ring keeps the same point at both ends.
    QList<QGeoCoordinate> ring;
    for (const QList<double> &t : parseCoordinateText(text.text()))
        ring.append(withAltitude(t));
    orientRingClockwise(ring);
    coordinates = ring;
    m_pathHolesLeftOut = holeCoordinates(doc).size();
    return true;
}

// The opposite preference to readPathFromFile: a Polygon is taken first, and lines are tried only
// when the document has none. The outer ring comes back open, clockwise and without altitudes.
// Holes of an earlier read are cleared before anything can fail.
bool KmlDocument::readPolygonFromFile(QString path, QList<QGeoCoordinate> &coordinates)
{
    coordinates.clear();
    m_polygonHoles.clear();
    const QDomDocument doc = loadDomFromFile(path);
    if (doc.elementsByTagName(QStringLiteral("Polygon")).isEmpty()) {
        // Globe programs export a field boundary as a closed line: the first closed one is the area.
        const QDomNodeList lines = doc.elementsByTagName(QStringLiteral("LineString"));
        for (int i = 0; i < lines.size(); ++i) {
            // A line without a coordinates element gives an empty text and no tuples, so
            // isClosedLine turns it down and the search moves on.
            const QList<QList<double>> tuples =
                parseCoordinateText(lines.at(i).firstChildElement(QStringLiteral("coordinates")).text());
            if (!isClosedLine(tuples))
                continue;
            QList<QGeoCoordinate> ring = ringCorners(tuples);
            orientRingClockwise(ring);
            coordinates = ring;
            m_polygonLoaded = true;
            return true;
        }
        qDebug() << "Unable to find Polygon node in KML";
        m_polygonLoaded = false;
        return false;
    }
    const QDomElement text = ringCoordinates(doc);
    if (text.isNull()) {
        qDebug() << "Unable to find coordinates node in KML";
        m_polygonLoaded = false;
        return false;
    }
    QList<QGeoCoordinate> ring = ringCorners(parseCoordinateText(text.text()));
    orientRingClockwise(ring);
    coordinates = ring;
    for (const QDomElement &hole : holeCoordinates(doc)) {
        QList<QGeoCoordinate> inner = ringCorners(parseCoordinateText(hole.text()));
        // Fewer than three corners enclose nothing to keep out of.
        if (inner.size() < 3)
            continue;
        // ringCorners has removed any closing repeat, so appending the first corner closes each
        // hole exactly once, whether or not the file closed it. Holes keep the direction they have
        // in the file; only the outer ring is oriented.
        inner.append(inner.first());
        m_polygonHoles.append(inner);
    }
    m_polygonLoaded = true;
    return true;
}
