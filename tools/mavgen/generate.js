#!/usr/bin/env node
// Generates the station's MAVLink C header library from the message classes of mavlink-mappings,
// the message set in dialect.json and the own messages in own_messages.json.
//
//   node generate.js --out <dir>
//
// Writes mavlink.h (the one header to include), mavlink_core.h, mavlink_dialect.h, mavlink_crc_tables.h, mavlink_enums.h,
// mavlink_messages.h and mavlink_test_table.h (field tables for the library's own tests).
// Files are rewritten only when their content changes. Any disagreement between the derived
// values and the package's or the pinned ones stops the generation with exit code 1.
'use strict';

const fs = require('fs');
const path = require('path');
const mappings = require('mavlink-mappings');

const HERE = __dirname;

function fail(text) {
    process.stderr.write(`mavgen: ${text}\n`);
    process.exit(1);
}

function parseArgs(argv) {
    const args = { out: null };
    for (let i = 2; i < argv.length; i++) {
        if (argv[i] === '--out') args.out = argv[++i];
        else fail(`unknown argument ${argv[i]}`);
    }
    if (!args.out) fail('usage: generate.js --out <dir>');
    return args;
}

// ---------------------------------------------------------------- checksum and CRC extra

function x25(bytes, crc = 0xffff) {
    for (const b of bytes) {
        let tmp = (b ^ (crc & 0xff)) & 0xff;
        tmp = (tmp ^ (tmp << 4)) & 0xff;
        crc = ((crc >> 8) ^ (tmp << 8) ^ (tmp << 3) ^ (tmp >> 4)) & 0xffff;
    }
    return crc;
}

// The standard rule: name and base fields in wire order, each as "type name " plus the array length byte.
function crcExtra(name, wireFields) {
    const bytes = [...Buffer.from(name + ' ')];
    for (const f of wireFields) {
        if (f.extension) continue;
        bytes.push(...Buffer.from(`${f.crcType} ${f.name} `));
        if (f.arrayLength) bytes.push(f.arrayLength);
    }
    const crc = x25(bytes);
    return (crc & 0xff) ^ (crc >> 8);
}

// ---------------------------------------------------------------- message model

const TYPE_SIZES = {
    char: 1, int8_t: 1, uint8_t: 1, int16_t: 2, uint16_t: 2, int32_t: 4, uint32_t: 4,
    int64_t: 8, uint64_t: 8, float: 4, double: 8,
};

const C_KEYWORDS = new Set(('auto break case char const continue default do double else enum extern float for goto if ' +
    'inline int long register restrict return short signed sizeof static struct switch typedef union unsigned void ' +
    'volatile while bool class delete new operator private protected public template this throw try virtual ' +
    'namespace using friend explicit export mutable typename asm catch false true').split(' '));
const RESERVED_ARGS = new Set(['system_id', 'component_id', 'chan', 'msg', '_status', '_packet', '_len']);

function makeField(name, type, arrayLength, offset, extension) {
    let ctype = type;
    let crcType = type;
    let isVersion = false;
    if (type === 'uint8_t_mavlink_version') {
        ctype = 'uint8_t';
        crcType = 'uint8_t';
        isVersion = true;
    }
    if (!(ctype in TYPE_SIZES)) fail(`unknown field type ${type} of ${name}`);
    if (C_KEYWORDS.has(name)) fail(`field name ${name} is a C/C++ keyword`);
    return {
        name, ctype, crcType, isVersion, extension,
        arrayLength: arrayLength || 0,
        elemSize: TYPE_SIZES[ctype],
        size: TYPE_SIZES[ctype] * (arrayLength || 1),
        offset,
    };
}

// Wire order: base fields sorted by element size (largest first, stable), then the extensions as declared.
function wireOrder(declared) {
    const base = declared.map((f, i) => ({ f, i })).filter(x => !x.f.extension);
    base.sort((a, b) => (b.f.elemSize - a.f.elemSize) || (a.i - b.i));
    return [...base.map(x => x.f), ...declared.filter(f => f.extension)];
}

function fromPackage(cls) {
    const name = cls.MSG_NAME;
    const byCamel = new Map(cls.FIELDS.map(f => [f.name, f]));
    // The package lists fields in wire order; the record's constructor assigns them in declaration order.
    const declaredNames = Object.keys(new cls()).filter(k => byCamel.has(k));
    if (declaredNames.length !== cls.FIELDS.length) {
        fail(`${name}: cannot recover the declaration order of its fields`);
    }
    const declared = declaredNames.map(k => {
        const f = byCamel.get(k);
        const type = f.type.endsWith('[]') ? f.type.slice(0, -2) : f.type;
        return makeField(f.source, type, f.type.endsWith('[]') ? f.length : 0, f.offset, !!f.extension);
    });
    const wire = wireOrder(declared);
    let ofs = 0;
    for (const f of wire) {
        if (f.offset !== ofs) fail(`${name}: field ${f.name} at offset ${f.offset}, expected ${ofs}`);
        ofs += f.size;
    }
    if (ofs !== cls.PAYLOAD_LENGTH) fail(`${name}: fields add up to ${ofs}, package says ${cls.PAYLOAD_LENGTH}`);
    return { id: cls.MSG_ID, name, declared, wire, packageMagic: cls.MAGIC_NUMBER };
}

function fromOwn(def) {
    const declared = def.fields.map(f => makeField(f.name, f.type, f.length || 0, f.offset, false));
    const wire = wireOrder(declared);
    let ofs = 0;
    for (const f of wire) {
        if (f.offset !== ofs) fail(`own message ${def.name}: field ${f.name} given at ${f.offset}, wire order puts it at ${ofs}`);
        ofs += f.size;
    }
    return { id: def.id, name: def.name, declared, wire, fixedCrc: def.crc_extra, own: true };
}

function sumSize(fields) {
    return fields.reduce((a, f) => a + f.size, 0);
}

function targetInfo(fields) {
    let flags = 0, ts = 0, tc = 0;
    for (const f of fields) {
        if (f.name === 'target_system') { flags |= 1; ts = f.offset; }
        if (f.name === 'target_component') { flags |= 2; tc = f.offset; }
    }
    return { flags, ts, tc };
}

function buildDialect() {
    const dialect = JSON.parse(fs.readFileSync(path.join(HERE, 'dialect.json'), 'utf8'));
    const own = JSON.parse(fs.readFileSync(path.join(HERE, 'own_messages.json'), 'utf8'));

    const registry = new Map();
    for (const set of dialect.sets) {
        const mod = mappings[set];
        if (!mod || !mod.REGISTRY) fail(`package has no message set ${set}`);
        for (const [id, cls] of Object.entries(mod.REGISTRY)) {
            if (registry.has(+id) && registry.get(+id) !== cls) fail(`message id ${id} defined twice`);
            registry.set(+id, cls);
        }
    }
    const ownById = new Map(own.messages.map(m => [m.id, m]));
    const pinned = new Map(dialect.pinned.map(r => [r.id, r]));

    const ids = dialect.ids;
    for (let i = 1; i < ids.length; i++) {
        if (ids[i] <= ids[i - 1]) fail(`ids not sorted or duplicated at ${ids[i]}`);
    }

    const messages = [];
    for (const id of ids) {
        let msg;
        if (ownById.has(id)) {
            if (registry.has(id)) fail(`own message ${id} collides with ${registry.get(id).MSG_NAME}`);
            msg = fromOwn(ownById.get(id));
        } else {
            if (!registry.has(id)) fail(`message ${id} is not in the package`);
            msg = fromPackage(registry.get(id));
        }

        const derivedCrc = crcExtra(msg.name, msg.wire);
        const minLen = sumSize(msg.wire.filter(f => !f.extension));
        let record = msg.wire;
        let tableMax = sumSize(record);
        let crc = derivedCrc;
        let target = targetInfo(record);

        if (msg.own) {
            crc = msg.fixedCrc;
        } else {
            if (derivedCrc !== msg.packageMagic) {
                fail(`${msg.name}: CRC extra ${derivedCrc} differs from the package's ${msg.packageMagic}`);
            }
            const table = mappings.MSG_ID_MAGIC_NUMBER[String(id)];
            if (table !== undefined && table !== derivedCrc) {
                fail(`${msg.name}: CRC extra ${derivedCrc} differs from the package's table value ${table}`);
            }
        }

        const row = pinned.get(id);
        if (row) {
            if (row.name !== msg.name) fail(`pinned row ${id} names ${row.name}, package has ${msg.name}`);
            if (row.crc_extra !== crc) fail(`${msg.name}: CRC extra ${crc}, pinned ${row.crc_extra}`);
            if (row.min_msg_len !== minLen) fail(`${msg.name}: base length ${minLen}, pinned ${row.min_msg_len}`);
            if (row.max_msg_len > tableMax) fail(`${msg.name}: pinned length ${row.max_msg_len} exceeds ${tableMax}`);
            if (row.keep_record) {
                // Only the table row is older; the record keeps every field.
                tableMax = row.max_msg_len;
                target = { flags: row.flags, ts: row.target_system_ofs, tc: row.target_component_ofs };
            } else {
                // Later extension fields are dropped so the record is the row's length.
                while (sumSize(record) > row.max_msg_len) {
                    const last = record[record.length - 1];
                    if (!last.extension) fail(`${msg.name}: cannot shorten to ${row.max_msg_len} by dropping extensions`);
                    record = record.slice(0, -1);
                }
                if (sumSize(record) !== row.max_msg_len) fail(`${msg.name}: no field boundary at ${row.max_msg_len}`);
                tableMax = row.max_msg_len;
                target = targetInfo(record);
                const dropped = new Set(msg.wire.slice(record.length).map(f => f.name));
                msg.declared = msg.declared.filter(f => !dropped.has(f.name));
            }
            if (target.flags !== row.flags || target.ts !== row.target_system_ofs || target.tc !== row.target_component_ofs) {
                fail(`${msg.name}: target fields ${JSON.stringify(target)} differ from the pinned row`);
            }
        }

        for (const f of msg.declared) {
            if (RESERVED_ARGS.has(f.name)) fail(`${msg.name}: field name ${f.name} clashes with a pack argument`);
        }

        messages.push({
            ...msg,
            record,
            crc,
            minLen,
            recordLen: sumSize(record),
            tableMax,
            target,
            lower: msg.name.toLowerCase(),
        });
    }
    if (messages.length !== ids.length) fail('message count mismatch');
    return { dialect, messages };
}

// ---------------------------------------------------------------- enums

// The package keeps only the part of each value name after the values' common prefix. For most enums that
// prefix is the enum's own name; these are the ones whose values carry another prefix.
const ENUM_VALUE_PREFIX = {
    MAV_COMPONENT: 'MAV_COMP_ID_',
    MAV_MISSION_RESULT: 'MAV_MISSION_',
    MAV_SYS_STATUS_SENSOR: 'MAV_SYS_STATUS_',
    MAV_SENSOR_ORIENTATION: 'MAV_SENSOR_ROTATION_',
    MOTOR_TEST_THROTTLE_TYPE: 'MOTOR_TEST_',
    CELLULAR_CONFIG_RESPONSE: 'CELLULAR_CONFIG_',
    HIL_SENSOR_UPDATED_FLAGS: 'HIL_SENSOR_UPDATED_',
    HIGHRES_IMU_UPDATED_FLAGS: 'HIGHRES_IMU_UPDATED_',
    PARACHUTE_ACTION: 'PARACHUTE_',
    SERIAL_CONTROL_DEV: 'SERIAL_CONTROL_',
    WINCH_ACTIONS: 'WINCH_',
    GRIPPER_ACTIONS: 'GRIPPER_ACTION_',
    CAMERA_ZOOM_TYPE: 'ZOOM_TYPE_',
    SET_FOCUS_TYPE: 'FOCUS_TYPE_',
    PREFLIGHT_STORAGE_PARAMETER_ACTION: 'PARAM_',
    PREFLIGHT_STORAGE_MISSION_ACTION: 'MISSION_',
    LIMITS_STATE: 'LIMITS_',
    LIMIT_MODULE: 'LIMIT_',
    RALLY_FLAGS: '',
    CAMERA_STATUS_TYPES: 'CAMERA_STATUS_TYPE_',
    EKF_STATUS_FLAGS: 'EKF_',
    MAV_REMOTE_LOG_DATA_BLOCK_COMMANDS: 'MAV_REMOTE_LOG_DATA_BLOCK_',
    MAV_REMOTE_LOG_DATA_BLOCK_STATUSES: 'MAV_REMOTE_LOG_DATA_BLOCK_',
    OSD_PARAM_CONFIG_TYPE: 'OSD_PARAM_',
    OSD_PARAM_CONFIG_ERROR: 'OSD_PARAM_',
    UAVIONIX_ADSB_EMERGENCY_STATUS: 'UAVIONIX_ADSB_OUT_',
    ICAROUS_TRACK_BAND_TYPES: 'ICAROUS_TRACK_BAND_TYPE_',
};

function pascalToSnake(s) {
    return s.replace(/([a-z0-9])([A-Z])/g, '$1_$2').toUpperCase();
}

function isEnumObject(v) {
    if (typeof v !== 'object' || v === null || Array.isArray(v)) return false;
    const keys = Object.keys(v);
    if (keys.length === 0) return false;
    return keys.every(k => (typeof v[k] === 'number' && v[v[k]] === k) || (typeof v[k] === 'string' && v[v[k]] !== undefined && String(v[v[k]]) === k));
}

function buildEnums(sets) {
    const enums = new Map(); // C name -> Map(value name -> value)
    for (const set of sets) {
        for (const [key, obj] of Object.entries(mappings[set])) {
            if (!isEnumObject(obj)) continue;
            const cname = pascalToSnake(key);
            const prefix = cname in ENUM_VALUE_PREFIX ? ENUM_VALUE_PREFIX[cname] : cname + '_';
            if (!enums.has(cname)) enums.set(cname, new Map());
            const values = enums.get(cname);
            for (const [vname, value] of Object.entries(obj)) {
                if (typeof value !== 'number') continue;
                // Values whose short name would start with a digit are kept whole by the package.
                const full = (prefix && vname.startsWith(prefix) && /^[0-9]/.test(vname.slice(prefix.length))) ? vname : prefix + vname;
                if (!/^[A-Z_][A-Z0-9_]*$/i.test(full)) fail(`enum value ${full} is no identifier`);
                if (values.has(full) && values.get(full) !== value) fail(`enum value ${full} has two values`);
                values.set(full, value);
            }
        }
    }
    const seen = new Map();
    for (const [cname, values] of enums) {
        for (const n of [cname, cname + '_ENUM_END', ...values.keys()]) {
            if (seen.has(n) && seen.get(n) !== cname) fail(`name ${n} used by ${seen.get(n)} and ${cname}`);
            seen.set(n, cname);
        }
    }
    return enums;
}

function literal(v) {
    if (!Number.isSafeInteger(v) || v < 0) {
        if (Number.isSafeInteger(v)) return String(v);
        fail(`enum value ${v} cannot be written exactly`);
    }
    if (v > 0xffffffff) return `${v}ULL`;
    if (v > 0x7fffffff) return `${v}U`;
    return String(v);
}

// ---------------------------------------------------------------- C output

const HEADER_NOTE = '/* Generated by tools/mavgen/generate.js from mavlink-mappings. Do not edit. */\n';

function genDialect(messages) {
    const rows = messages.map(m => `    {${m.id}, ${m.crc}, ${m.minLen}, ${m.tableMax}, ${m.target.flags}, ${m.target.ts}, ${m.target.tc}}`);
    // Row of every id below 256 plus one (0: not in the set), so the parser finds those ids without a search.
    const low = new Array(256).fill(0);
    messages.forEach((m, row) => { if (m.id < 256) low[m.id] = row + 1; });
    if (low.some(v => v > 255)) fail('rows of the ids below 256 do not fit a byte');
    const firstHigh = messages.findIndex(m => m.id >= 256);
    const wrap = (values, perLine) => {
        const lines = [];
        for (let i = 0; i < values.length; i += perLine) lines.push('    ' + values.slice(i, i + perLine).join(', '));
        return lines.join(', \\\n');
    };
    return HEADER_NOTE + '#pragma once\n\n' +
        `#define MAVLINK_DIALECT_MESSAGE_COUNT ${messages.length}\n\n` +
        '/* msgid, crc_extra, min_msg_len, max_msg_len, flags, target_system_ofs, target_component_ofs */\n' +
        '#define MAVLINK_MESSAGE_CRCS { \\\n' + rows.join(', \\\n') + ' \\\n}\n\n' +
        '/* Record length of each row above: a short payload reads as zeros up to it. */\n' +
        '#define MAVLINK_MESSAGE_RECORD_LENS { \\\n' + wrap(messages.map(m => m.recordLen), 16) + ' \\\n}\n\n' +
        '/* Row of each id below 256 plus one, 0 for an id outside the set; ids from 256 on are bisected from\n' +
        ' * MAVLINK_MESSAGE_FIRST_HIGH_ROW. */\n' +
        '#define MAVLINK_MESSAGE_ROWS_BELOW_256 { \\\n' + wrap(low, 16) + ' \\\n}\n' +
        `#define MAVLINK_MESSAGE_FIRST_HIGH_ROW ${firstHigh < 0 ? messages.length : firstHigh}\n`;
}

function genEnums(enums) {
    let out = HEADER_NOTE + '#pragma once\n\n';
    const names = [...enums.keys()].sort();
    for (const cname of names) {
        const values = [...enums.get(cname).entries()].sort((a, b) => a[1] - b[1]);
        const max = values.reduce((a, v) => Math.max(a, v[1]), 0);
        out += `#ifndef HAVE_ENUM_${cname}\n#define HAVE_ENUM_${cname}\ntypedef enum ${cname} {\n`;
        for (const [n, v] of values) out += `    ${n} = ${literal(v)},\n`;
        out += `    ${cname}_ENUM_END = ${literal(max + 1)}\n} ${cname};\n#endif\n\n`;
    }
    return out;
}

function argDecl(f) {
    if (f.arrayLength) return `const ${f.ctype} *${f.name}`;
    return `${f.ctype} ${f.name}`;
}

function genMessage(m) {
    const N = m.name;
    const n = m.lower;
    const ID = `MAVLINK_MSG_ID_${N}`;
    const args = m.declared.filter(f => !f.isVersion);
    const argList = args.map(argDecl).join(', ');
    const argNames = args.map(f => f.name).join(', ');
    const sep = args.length ? ', ' : '';
    let o = `/* ${N} (${m.id}) */\n`;
    o += `#define ${ID} ${m.id}\n`;
    o += `typedef struct __attribute__((packed)) __mavlink_${n}_t {\n`;
    for (const f of m.record) o += `    ${f.ctype} ${f.name}${f.arrayLength ? `[${f.arrayLength}]` : ''};\n`;
    o += `} mavlink_${n}_t;\n`;
    o += `#define ${ID}_LEN ${m.recordLen}\n#define ${ID}_MIN_LEN ${m.minLen}\n`;
    o += `#define MAVLINK_MSG_ID_${m.id}_LEN ${m.recordLen}\n#define MAVLINK_MSG_ID_${m.id}_MIN_LEN ${m.minLen}\n`;
    o += `#define ${ID}_CRC ${m.crc}\n#define MAVLINK_MSG_ID_${m.id}_CRC ${m.crc}\n`;
    for (const f of m.record) if (f.arrayLength) o += `#define MAVLINK_MSG_${N}_FIELD_${f.name.toUpperCase()}_LEN ${f.arrayLength}\n`;
    o += `MAVLINK_STATIC_ASSERT(sizeof(mavlink_${n}_t) == ${m.recordLen}, "${N} record size");\n\n`;

    // pack with an explicit status
    o += `static inline uint16_t mavlink_msg_${n}_pack_status(uint8_t system_id, uint8_t component_id, mavlink_status_t *_status, mavlink_message_t *msg${sep}${argList})\n{\n`;
    o += `    mavlink_${n}_t _packet;\n`;
    for (const f of m.record) {
        if (f.isVersion) o += `    _packet.${f.name} = 3;\n`;
        else if (f.arrayLength && f.ctype === 'char') o += `    mav_array_assign_char(_packet.${f.name}, ${f.name}, ${f.arrayLength});\n`;
        else if (f.arrayLength) o += `    mav_array_memcpy(_packet.${f.name}, ${f.name}, sizeof(${f.ctype}) * ${f.arrayLength});\n`;
        else o += `    _packet.${f.name} = ${f.name};\n`;
    }
    o += `    memcpy(_MAV_PAYLOAD_NON_CONST(msg), &_packet, ${ID}_LEN);\n`;
    o += `    msg->msgid = ${ID};\n`;
    o += `    return mavlink_finalize_message_buffer(msg, system_id, component_id, _status, ${ID}_MIN_LEN, ${ID}_LEN, ${ID}_CRC);\n}\n\n`;

    o += `static inline uint16_t mavlink_msg_${n}_pack(uint8_t system_id, uint8_t component_id, mavlink_message_t *msg${sep}${argList})\n{\n`;
    o += `    return mavlink_msg_${n}_pack_status(system_id, component_id, mavlink_get_channel_status(MAVLINK_COMM_0), msg${sep}${argNames});\n}\n\n`;
    o += `static inline uint16_t mavlink_msg_${n}_pack_chan(uint8_t system_id, uint8_t component_id, uint8_t chan, mavlink_message_t *msg${sep}${argList})\n{\n`;
    o += `    return mavlink_msg_${n}_pack_status(system_id, component_id, mavlink_get_channel_status(chan), msg${sep}${argNames});\n}\n\n`;

    const fromStruct = args.map(f => `${n}->${f.name}`).join(', ');
    o += `static inline uint16_t mavlink_msg_${n}_encode_status(uint8_t system_id, uint8_t component_id, mavlink_status_t *_status, mavlink_message_t *msg, const mavlink_${n}_t *${n})\n{\n`;
    o += `    return mavlink_msg_${n}_pack_status(system_id, component_id, _status, msg${sep}${fromStruct});\n}\n\n`;
    o += `static inline uint16_t mavlink_msg_${n}_encode(uint8_t system_id, uint8_t component_id, mavlink_message_t *msg, const mavlink_${n}_t *${n})\n{\n`;
    o += `    return mavlink_msg_${n}_pack_status(system_id, component_id, mavlink_get_channel_status(MAVLINK_COMM_0), msg${sep}${fromStruct});\n}\n\n`;
    o += `static inline uint16_t mavlink_msg_${n}_encode_chan(uint8_t system_id, uint8_t component_id, uint8_t chan, mavlink_message_t *msg, const mavlink_${n}_t *${n})\n{\n`;
    o += `    return mavlink_msg_${n}_pack_status(system_id, component_id, mavlink_get_channel_status(chan), msg${sep}${fromStruct});\n}\n\n`;

    for (const f of m.record) {
        if (f.arrayLength) {
            o += `static inline uint16_t mavlink_msg_${n}_get_${f.name}(const mavlink_message_t *msg, ${f.ctype} *${f.name})\n{\n`;
            o += `    return _MAV_RETURN_array(msg, ${f.name}, ${f.arrayLength}, ${f.elemSize}, ${f.offset});\n}\n\n`;
        } else {
            o += `static inline ${f.ctype} mavlink_msg_${n}_get_${f.name}(const mavlink_message_t *msg)\n{\n`;
            o += `    return _MAV_RETURN_${f.ctype}(msg, ${f.offset});\n}\n\n`;
        }
    }

    // Zeroed record, then as many payload bytes as were received (never more than the record).
    o += `static inline void mavlink_msg_${n}_decode(const mavlink_message_t *msg, mavlink_${n}_t *${n})\n{\n`;
    o += `    const uint8_t _len = msg->len < ${ID}_LEN ? msg->len : ${ID}_LEN;\n`;
    o += `    memset(${n}, 0, ${ID}_LEN);\n    memcpy(${n}, _MAV_PAYLOAD(msg), _len);\n}\n\n`;
    return o;
}

function genMessages(messages) {
    // Array arguments of the encoders point into packed records; they are only read through memcpy.
    return HEADER_NOTE + '#pragma once\n\n#pragma GCC diagnostic push\n#pragma GCC diagnostic ignored "-Waddress-of-packed-member"\n\n' +
        messages.map(genMessage).join('') + '#pragma GCC diagnostic pop\n';
}

// X.25 byte table and three copies shifted by one more zero byte each, for four bytes per step.
function genCrcTables() {
    const t = [[]];
    for (let i = 0; i < 256; i++) t[0].push(x25([i], 0));
    for (let k = 1; k < 4; k++) {
        t.push(t[k - 1].map(prev => (prev >> 8) ^ t[0][prev & 0xff]));
    }
    let o = HEADER_NOTE + '#pragma once\n#include <stdint.h>\n\nstatic const uint16_t mavlink_crc_table[4][256] = {\n';
    for (const row of t) {
        o += '    {';
        for (let i = 0; i < 256; i++) o += (i % 12 === 0 ? '\n        ' : ' ') + `0x${row[i].toString(16).padStart(4, '0')},`;
        o += '\n    },\n';
    }
    return o + '};\n';
}

function genMain(messages) {
    return HEADER_NOTE +
        '#ifndef VANTREL_MAVLINK_H\n#define VANTREL_MAVLINK_H\n\n' +
        '/* MAVLink 2 C library of the station: the ardupilotmega message set (with common, uAvionix and icarous)\n' +
        ' * and the station\'s own messages 227, 228 and 229. */\n\n' +
        '#define MAVLINK_VERSION 3\n' +
        `#define MAVLINK_DIALECT_MESSAGE_IDS ${messages.length}\n\n` +
        '#include "mavlink_dialect.h"\n#include "mavlink_crc_tables.h"\n#include "mavlink_core.h"\n#include "mavlink_enums.h"\n#include "mavlink_messages.h"\n\n' +
        '#endif\n';
}

const TYPE_CODES = { char: 'MVT_CHAR', int8_t: 'MVT_INT8', uint8_t: 'MVT_UINT8', int16_t: 'MVT_INT16', uint16_t: 'MVT_UINT16',
    int32_t: 'MVT_INT32', uint32_t: 'MVT_UINT32', int64_t: 'MVT_INT64', uint64_t: 'MVT_UINT64', float: 'MVT_FLOAT', double: 'MVT_DOUBLE' };

// Tables the library's tests walk: every message with its layout and typed entry points behind void pointers.
function genTestTable(messages) {
    let o = HEADER_NOTE + '#pragma once\n#include "mavlink.h"\n\n';
    o += 'typedef enum { MVT_CHAR, MVT_INT8, MVT_UINT8, MVT_INT16, MVT_UINT16, MVT_INT32, MVT_UINT32, MVT_INT64, MVT_UINT64, MVT_FLOAT, MVT_DOUBLE } mvt_type_t;\n\n';
    o += 'typedef struct { const char *name; mvt_type_t type; uint8_t offset; uint8_t array_length; uint8_t extension; uint8_t fixed_version; } mvt_field_t;\n\n';
    o += 'typedef struct {\n    uint32_t id;\n    const char *name;\n    uint8_t len;\n    uint8_t min_len;\n    uint8_t crc_extra;\n    uint8_t table_max_len;\n' +
        '    const mvt_field_t *fields;\n    uint8_t field_count;\n' +
        '    uint16_t (*encode_status)(uint8_t, uint8_t, mavlink_status_t *, mavlink_message_t *, const void *);\n' +
        '    void (*decode)(const mavlink_message_t *, void *);\n' +
        '    int (*getter_mismatches)(const mavlink_message_t *, const void *);\n} mvt_message_t;\n\n';
    for (const m of messages) {
        const n = m.lower;
        o += `static const mvt_field_t mvt_fields_${n}[] = {\n`;
        for (const f of m.record) o += `    {"${f.name}", ${TYPE_CODES[f.ctype]}, ${f.offset}, ${f.arrayLength}, ${f.extension ? 1 : 0}, ${f.isVersion ? 1 : 0}},\n`;
        o += '};\n';
        o += `static uint16_t mvt_encode_${n}(uint8_t s, uint8_t c, mavlink_status_t *st, mavlink_message_t *msg, const void *p) { return mavlink_msg_${n}_encode_status(s, c, st, msg, (const mavlink_${n}_t *)p); }\n`;
        o += `static void mvt_decode_${n}(const mavlink_message_t *msg, void *p) { mavlink_msg_${n}_decode(msg, (mavlink_${n}_t *)p); }\n`;
        o += `static int mvt_getters_${n}(const mavlink_message_t *msg, const void *p)\n{\n    const mavlink_${n}_t *x = (const mavlink_${n}_t *)p;\n    int bad = 0;\n`;
        for (const f of m.record) {
            if (f.arrayLength) {
                o += `    { ${f.ctype} tmp[${f.arrayLength}]; if (mavlink_msg_${n}_get_${f.name}(msg, tmp) != ${f.arrayLength} || memcmp(tmp, x->${f.name}, sizeof(tmp)) != 0) bad++; }\n`;
            } else {
                o += `    { ${f.ctype} v = mavlink_msg_${n}_get_${f.name}(msg); ${f.ctype} w = x->${f.name}; if (memcmp(&v, &w, sizeof(v)) != 0) bad++; }\n`;
            }
        }
        o += '    return bad;\n}\n\n';
    }
    o += `#define MVT_MESSAGE_COUNT ${messages.length}\n`;
    o += 'static const mvt_message_t mvt_messages[MVT_MESSAGE_COUNT] = {\n';
    for (const m of messages) {
        const n = m.lower;
        o += `    {${m.id}, "${m.name}", ${m.recordLen}, ${m.minLen}, ${m.crc}, ${m.tableMax}, mvt_fields_${n}, ${m.record.length}, mvt_encode_${n}, mvt_decode_${n}, mvt_getters_${n}},\n`;
    }
    o += '};\n\n';
    o += 'static inline const mvt_message_t *mvt_find_message(const char *name)\n{\n    for (int i = 0; i < MVT_MESSAGE_COUNT; i++) {\n' +
        '        if (strcmp(mvt_messages[i].name, name) == 0) return &mvt_messages[i];\n    }\n    return NULL;\n}\n\n';
    o += 'static inline const mvt_message_t *mvt_find_message_id(uint32_t id)\n{\n    for (int i = 0; i < MVT_MESSAGE_COUNT; i++) {\n' +
        '        if (mvt_messages[i].id == id) return &mvt_messages[i];\n    }\n    return NULL;\n}\n\n';
    o += 'static inline size_t mvt_element_size(mvt_type_t t)\n{\n    switch (t) {\n' +
        '    case MVT_CHAR: case MVT_INT8: case MVT_UINT8: return 1;\n    case MVT_INT16: case MVT_UINT16: return 2;\n' +
        '    case MVT_INT32: case MVT_UINT32: case MVT_FLOAT: return 4;\n    default: return 8;\n    }\n}\n';
    return o;
}

// ---------------------------------------------------------------- main

function writeIfChanged(file, content) {
    if (fs.existsSync(file) && fs.readFileSync(file, 'utf8') === content) return;
    const tmp = `${file}.tmp${process.pid}`;
    fs.writeFileSync(tmp, content);
    fs.renameSync(tmp, file);
}

function main() {
    const args = parseArgs(process.argv);
    const { dialect, messages } = buildDialect();
    const enums = buildEnums(dialect.sets);
    fs.mkdirSync(args.out, { recursive: true });
    writeIfChanged(path.join(args.out, 'mavlink_core.h'), HEADER_NOTE + fs.readFileSync(path.join(HERE, 'core.h'), 'utf8'));
    writeIfChanged(path.join(args.out, 'mavlink_dialect.h'), genDialect(messages));
    writeIfChanged(path.join(args.out, 'mavlink_crc_tables.h'), genCrcTables());
    writeIfChanged(path.join(args.out, 'mavlink_enums.h'), genEnums(enums));
    writeIfChanged(path.join(args.out, 'mavlink_messages.h'), genMessages(messages));
    writeIfChanged(path.join(args.out, 'mavlink_test_table.h'), genTestTable(messages));
    writeIfChanged(path.join(args.out, 'mavlink.h'), genMain(messages));
}

main();
