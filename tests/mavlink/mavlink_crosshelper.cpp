// Packs and parses MAVLink frames for the cross-implementation test, one command per stdin line:
//   pack <1|2> <sysid> <compid> <seq> <MESSAGE_NAME> <json object of fields>  ->  frame as hex
//   parse <hex>                                                               ->  json array of good frames
// Field names are the definition's (snake_case); 64-bit integers travel as decimal strings.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTextStream>

#include <cstring>

#include "mavlink.h"
#include "mavlink_test_table.h"

namespace {

// Goes through memcpy because p points into a byte buffer at a field's offset, which need not be
// aligned for T; a cast pointer would be undefined behaviour.
template <typename T> void put(uint8_t *p, T v) { std::memcpy(p, &v, sizeof(v)); }
template <typename T> T get(const uint8_t *p) { T v; std::memcpy(&v, p, sizeof(v)); return v; }

// Stores one JSON number at p in the field's own width. Values outside a narrow type wrap in the
// cast: 300 written to a uint8 field becomes 44.
void writeValue(uint8_t *p, mvt_type_t t, const QJsonValue &v)
{
    switch (t) {
    case MVT_CHAR: case MVT_UINT8: put<uint8_t>(p, uint8_t(v.toInt())); break;
    case MVT_INT8: put<int8_t>(p, int8_t(v.toInt())); break;
    case MVT_INT16: put<int16_t>(p, int16_t(v.toInt())); break;
    case MVT_UINT16: put<uint16_t>(p, uint16_t(v.toInt())); break;
    case MVT_INT32: put<int32_t>(p, int32_t(v.toDouble())); break;
    case MVT_UINT32: put<uint32_t>(p, uint32_t(v.toDouble())); break;
    // A double is exact only up to 2^53, so larger 64-bit values must arrive as strings; a plain
    // JSON number is accepted too.
    case MVT_INT64: put<int64_t>(p, v.isString() ? v.toString().toLongLong() : qint64(v.toDouble())); break;
    case MVT_UINT64: put<uint64_t>(p, v.isString() ? v.toString().toULongLong() : quint64(v.toDouble())); break;
    case MVT_FLOAT: put<float>(p, float(v.toDouble())); break;
    case MVT_DOUBLE: put<double>(p, v.toDouble()); break;
    }
}

// Mirror of writeValue: 64-bit integers leave as decimal strings so that no digits are lost in a
// JSON double, and 32-bit ones as doubles, which hold them exactly. A NaN or infinite float
// becomes null when the document is written out.
QJsonValue readValue(const uint8_t *p, mvt_type_t t)
{
    switch (t) {
    case MVT_CHAR: case MVT_UINT8: return int(get<uint8_t>(p));
    case MVT_INT8: return int(get<int8_t>(p));
    case MVT_INT16: return int(get<int16_t>(p));
    case MVT_UINT16: return int(get<uint16_t>(p));
    case MVT_INT32: return double(get<int32_t>(p));
    case MVT_UINT32: return double(get<uint32_t>(p));
    case MVT_INT64: return QString::number(get<int64_t>(p));
    case MVT_UINT64: return QString::number(get<uint64_t>(p));
    case MVT_FLOAT: return double(get<float>(p));
    case MVT_DOUBLE: return get<double>(p);
    }
    return QJsonValue();
}

QString pack(const QString &line)
{
    // The JSON object is the rest of the line after six words; text values may hold any spacing.
    QStringList parts;
    // pos ends up just behind the sixth word, the message name, so everything after it is taken as
    // JSON with its inner spacing untouched.
    int pos = 0;
    while (parts.size() < 6 && pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ') ++pos;
        const int end = line.indexOf(' ', pos);
        parts << line.mid(pos, end < 0 ? -1 : end - pos);
        pos = end < 0 ? line.size() : end;
    }
    if (parts.size() < 6) return "error: pack needs 6 arguments";
    const QString json = line.mid(pos);
    const mvt_message_t *m = mvt_find_message(parts[5].toLatin1().constData());
    if (!m) return "error: unknown message " + parts[5];
    // Text that does not parse as a JSON object gives an empty object here, so the record simply
    // keeps its zeros.
    const QJsonObject values = QJsonDocument::fromJson(json.toUtf8()).object();
    // Starts as all zeros, so fields the JSON leaves out, the unused end of a short text and
    // missing array elements are packed as zero.
    uint8_t record[256] = {};
    for (const QString &key : values.keys()) {
        const mvt_field_t *f = nullptr;
        for (int i = 0; i < m->field_count; ++i) {
            if (key == QLatin1String(m->fields[i].name)) f = &m->fields[i];
        }
        if (!f) return "error: no field " + key;
        const QJsonValue v = values.value(key);
        uint8_t *p = record + f->offset;
        // An array_length of 0 marks a single value. A char array is text, while a single char is
        // handled as a number by writeValue.
        if (f->array_length == 0) {
            writeValue(p, f->type, v);
        } else if (f->type == MVT_CHAR) {
            const QByteArray text = v.toString().toLatin1();
            // Text longer than the field is cut to its width. Text that fills the field exactly
            // has no terminator, which parse allows for.
            std::memcpy(p, text.constData(), size_t(qMin(int(f->array_length), text.size())));
        } else {
            const QJsonArray a = v.toArray();
            for (int i = 0; i < a.size() && i < f->array_length; ++i) writeValue(p + size_t(i) * mvt_element_size(f->type), f->type, a[i]);
        }
    }
    // A status of its own for each command: the sequence number comes from the command line, and
    // no counter carries over to the next pack.
    mavlink_status_t status{};
    status.current_tx_seq = uint8_t(parts[4].toInt());
    // MAVLink 2 is the default of a zeroed status; any version word other than "1" therefore gives
    // a MAVLink 2 frame.
    if (parts[1] == "1") status.flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    mavlink_message_t msg{};
    m->encode_status(uint8_t(parts[2].toInt()), uint8_t(parts[3].toInt()), &status, &msg, record);
    uint8_t wire[MAVLINK_MAX_PACKET_LEN];
    const uint16_t n = mavlink_msg_to_send_buffer(wire, &msg);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(wire), n).toHex());
}

QString parse(const QStringList &parts)
{
    // value(1) is an empty string when the hex word is missing, and the answer is then an empty
    // array.
    const QByteArray bytes = QByteArray::fromHex(parts.value(1).toLatin1());
    // The buffer and status live for one command, so a frame cut off at the end of one parse line
    // is not continued by the next.
    mavlink_message_t rx{};
    mavlink_status_t status{};
    QJsonArray frames;
    for (char c : bytes) {
        mavlink_message_t msg;
        // Any result but OK, whether mid-frame or a failed checksum, adds nothing to the output.
        if (mavlink_parse_char_buffer(&rx, &status, uint8_t(c), &msg, nullptr) != MAVLINK_FRAMING_OK) continue;
        QJsonObject frame;
        frame["msgid"] = double(msg.msgid);
        frame["sysid"] = msg.sysid;
        frame["compid"] = msg.compid;
        frame["seq"] = msg.seq;
        frame["len"] = msg.len;
        frame["magic"] = msg.magic;
        frame["incompat"] = msg.incompat_flags;
        // The flag describes the frame just completed, so it has to be read before the next byte
        // is parsed.
        frame["mavlink1"] = bool(status.flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1);
        uint8_t wire[MAVLINK_MAX_PACKET_LEN];
        const uint16_t n = mavlink_msg_to_send_buffer(wire, &msg);
        // The received message is serialized again, so the caller can compare these bytes with the
        // ones it sent.
        frame["resend"] = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(wire), n).toHex());
        if (msg.incompat_flags & MAVLINK_IFLAG_SIGNED) {
            frame["signature"] = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(msg.signature), 13).toHex());
        }
        // A frame whose id is not in the table is still reported, but without "name" and "fields".
        if (const mvt_message_t *m = mvt_find_message_id(msg.msgid)) {
            frame["name"] = QString::fromLatin1(m->name);
            uint8_t record[256];
            m->decode(&msg, record);
            QJsonObject fields;
            for (int i = 0; i < m->field_count; ++i) {
                const mvt_field_t &f = m->fields[i];
                const uint8_t *p = record + f.offset;
                if (f.array_length == 0) {
                    fields[f.name] = readValue(p, f.type);
                } else if (f.type == MVT_CHAR) {
                    // strnlen stops at the field's width because a text of full length has no
                    // terminator to stop at.
                    fields[f.name] = QString::fromLatin1(reinterpret_cast<const char *>(p), int(strnlen(reinterpret_cast<const char *>(p), f.array_length)));
                } else {
                    QJsonArray a;
                    for (int k = 0; k < f.array_length; ++k) a.append(readValue(p + size_t(k) * mvt_element_size(f.type), f.type));
                    fields[f.name] = a;
                }
            }
            frame["fields"] = fields;
        }
        frames.append(frame);
    }
    // Compact output has no line breaks, which keeps the answer to one line per command.
    return QString::fromUtf8(QJsonDocument(frames).toJson(QJsonDocument::Compact));
}

} // namespace

int main()
{
    QTextStream in(stdin);
    QTextStream out(stdout);
    QString line;
    while (in.readLineInto(&line)) {
        // The split words serve parse and the command check; pack gets the raw line, since
        // splitting would collapse runs of spaces inside JSON text.
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        if (parts.isEmpty()) continue;
        if (parts[0] == "pack") out << pack(line) << '\n';
        else if (parts[0] == "parse") out << parse(parts) << '\n';
        else out << "error: unknown command " << parts[0] << '\n';
        // out is buffered, so without the flush a caller that waits for each answer before sending
        // the next command would hang.
        out.flush();
    }
    return 0;
}
