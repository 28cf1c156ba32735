#!/usr/bin/env node
// Cross-implementation check of the generated MAVLink library against node-mavlink:
// frames our library packs are decoded by node-mavlink, frames node-mavlink packs are parsed by ours.
//   node cross_node.js <mavlink_crosshelper> <node_modules dir>
'use strict';

const assert = require('assert');
const path = require('path');
const { spawnSync } = require('child_process');
const { Readable } = require('stream');

const [helper, modules] = process.argv.slice(2);
if (!helper || !modules) {
    console.error('usage: cross_node.js <helper> <node_modules>');
    process.exit(2);
}
const mavlink = require(path.join(modules, 'node-mavlink'));
const mappings = require(path.join(modules, 'mavlink-mappings'));

const SETS = ['minimal', 'common', 'ardupilotmega'];
const classesByName = new Map();
for (const set of SETS) {
    for (const cls of Object.values(mappings[set].REGISTRY)) classesByName.set(cls.MSG_NAME, cls);
}

// Values by definition (snake_case) name. Extension fields are marked so MAVLink 1 expectations can drop them.
const CASES = [
    { name: 'HEARTBEAT', values: { type: 2, autopilot: 3, base_mode: 129, custom_mode: 4000000000, system_status: 4, mavlink_version: 3 } },
    { name: 'PARAM_VALUE', values: { param_id: 'WPNAV_SPEED_UP', param_value: 2.5, param_type: 9, param_count: 1024, param_index: 1023 } },
    { name: 'PARAM_VALUE', label: 'PARAM_VALUE full-width id', values: { param_id: 'ABCDEFGHIJKLMNOP', param_value: -0.125, param_type: 6, param_count: 3, param_index: 0 } },
    { name: 'MISSION_ITEM_INT', values: { target_system: 1, target_component: 1, seq: 7, frame: 6, command: 16, current: 0, autocontinue: 1,
        param1: 0.5, param2: -2, param3: 0, param4: 90.25, x: 473977420, y: -1225454545, z: 123.5, mission_type: 2 } },
    { name: 'COMMAND_LONG', values: { target_system: 1, target_component: 1, command: 400, confirmation: 0,
        param1: 1, param2: 21196, param3: 0, param4: -1, param5: 3.25, param6: 1e7, param7: -0.001 } },
    { name: 'STATUSTEXT', values: { severity: 6, text: 'PreArm: Compass  not calibrated', id: 0x1234, chunk_seq: 3 } },
    { name: 'FILE_TRANSFER_PROTOCOL', values: { target_network: 0, target_system: 1, target_component: 1,
        payload: Array.from({ length: 251 }, (_, i) => (i < 200 ? (i * 7 + 3) & 0xff : 0)) } },
    { name: 'RC_CHANNELS_OVERRIDE', values: { target_system: 1, target_component: 0,
        chan1_raw: 1500, chan2_raw: 1100, chan3_raw: 1900, chan4_raw: 65535, chan5_raw: 0, chan6_raw: 1234, chan7_raw: 2000, chan8_raw: 1000,
        chan9_raw: 1001, chan10_raw: 1002, chan11_raw: 0, chan12_raw: 65534, chan13_raw: 1013, chan14_raw: 1014,
        chan15_raw: 1015, chan16_raw: 1016, chan17_raw: 1017, chan18_raw: 1018 } },
];

let passed = 0;
let failed = 0;
function check(label, fn) {
    try {
        fn();
        passed++;
    } catch (e) {
        failed++;
        console.error(`FAIL ${label}: ${e.message}`);
    }
}

function runHelper(lines) {
    const r = spawnSync(helper, [], { input: lines.join('\n') + '\n', encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`helper exited ${r.status}: ${r.stderr}`);
    const out = r.stdout.split('\n').filter(l => l.length > 0);
    if (out.length !== lines.length) throw new Error(`helper answered ${out.length} of ${lines.length} lines`);
    for (const l of out) if (l.startsWith('error')) throw new Error(`helper: ${l}`);
    return out;
}

async function nodeDecode(buffer) {
    const packets = [];
    let crcErrors = 0;
    const stream = mavlink.createMavLinkStream(Readable.from([buffer]), { onCrcError: () => crcErrors++ });
    for await (const packet of stream) packets.push(packet);
    return { packets, crcErrors };
}

function fieldByCamel(cls) {
    return new Map(cls.FIELDS.map(f => [f.name, f]));
}

// node-mavlink record -> plain values by definition name
function nodeValues(cls, data) {
    const out = {};
    for (const f of cls.FIELDS) {
        let v = data[f.name];
        if (typeof v === 'bigint') v = v.toString();
        out[f.source] = v;
    }
    return out;
}

function expectedFor(cls, values, mavlink1) {
    const out = {};
    for (const f of cls.FIELDS) {
        let v = values[f.source];
        const zero = f.type === 'char[]' ? '' : f.type.endsWith('[]') ? new Array(f.length).fill(0) : 0;
        if (v === undefined || (mavlink1 && f.extension)) v = zero;
        if (f.type === 'float' || f.type === 'float[]') v = Array.isArray(v) ? v.map(Math.fround) : Math.fround(v);
        if (f.type === 'char[]') v = v.slice(0, f.length);
        out[f.source] = v;
    }
    return out;
}

function toNodeRecord(cls, values) {
    const rec = new cls();
    const byCamel = fieldByCamel(cls);
    for (const [camel, f] of byCamel) {
        const v = values[f.source];
        if (v === undefined) continue;
        rec[camel] = f.type.startsWith('uint64') || f.type.startsWith('int64') ? BigInt(v) : v;
    }
    return rec;
}

async function ourFramesDecodedByNode() {
    const commands = [];
    const plan = [];
    for (const c of CASES) {
        for (const version of [2, 1]) {
            const seq = 10 + plan.length;
            commands.push(`pack ${version} 255 190 ${seq} ${c.name} ${JSON.stringify(c.values)}`);
            plan.push({ c, version, seq });
        }
    }
    const hex = runHelper(commands);
    for (let i = 0; i < plan.length; i++) {
        const { c, version, seq } = plan[i];
        const label = `ours->node ${c.label || c.name} v${version}`;
        const cls = classesByName.get(c.name);
        const frame = Buffer.from(hex[i], 'hex');
        const { packets, crcErrors } = await nodeDecode(frame);
        check(label, () => {
            assert.strictEqual(crcErrors, 0, 'node-mavlink reports a checksum error');
            assert.strictEqual(packets.length, 1, 'node-mavlink found no single packet');
            const p = packets[0];
            assert.strictEqual(p.protocol.name, version === 2 ? 'MAV_V2' : 'MAV_V1');
            assert.strictEqual(p.header.msgid, cls.MSG_ID);
            assert.strictEqual(p.header.sysid, 255);
            assert.strictEqual(p.header.compid, 190);
            assert.strictEqual(p.header.seq, seq);
            assert.strictEqual(p.buffer.length, frame.length, 'frame length');
            const data = p.protocol.data(p.payload, cls);
            assert.deepStrictEqual(nodeValues(cls, data), expectedFor(cls, c.values, version === 1));
        });
    }
    // Several of our frames in one stream with noise between them.
    const noise = Buffer.from([0x00, 0x11, 0x22, 0x33, 0x44]);
    const stream = Buffer.concat(hex.flatMap(h => [noise, Buffer.from(h, 'hex')]));
    const { packets } = await nodeDecode(stream);
    check('ours->node stream', () => {
        assert.deepStrictEqual(packets.map(p => p.header.seq), plan.map(p => p.seq));
    });
}

function nodeFrame(c, version, seq, sysid, compid, signKey) {
    const cls = classesByName.get(c.name);
    const rec = toNodeRecord(cls, c.values);
    if (version === 1) return new mavlink.MavLinkProtocolV1(sysid, compid).serialize(rec, seq);
    if (!signKey) return new mavlink.MavLinkProtocolV2(sysid, compid).serialize(rec, seq);
    const proto = new mavlink.MavLinkProtocolV2(sysid, compid, mavlink.MavLinkProtocolV2.IFLAG_SIGNED);
    return proto.sign(proto.serialize(rec, seq), 3, signKey, Date.UTC(2026, 0, 2, 3, 4, 5));
}

function nodeFramesParsedByOurs() {
    const key = mavlink.MavLinkPacketSignature.key('cross-test passphrase');
    const plan = [];
    for (const c of CASES) {
        for (const version of [2, 1]) plan.push({ c, version, signed: false });
    }
    plan.push({ c: CASES.find(c => c.name === 'HEARTBEAT'), version: 2, signed: true });
    plan.push({ c: CASES.find(c => c.name === 'COMMAND_LONG'), version: 2, signed: true });
    plan.forEach((p, i) => { p.seq = 100 + i; p.frame = nodeFrame(p.c, p.version, p.seq, 1, 1, p.signed ? key : null); });

    const commands = plan.map(p => `parse ${p.frame.toString('hex')}`);
    const noise = Buffer.from([0x01, 0x02, 0x03, 0x04, 0x05, 0x06]);
    commands.push(`parse ${Buffer.concat(plan.flatMap(p => [noise, p.frame])).toString('hex')}`);
    const out = runHelper(commands).map(l => JSON.parse(l));

    plan.forEach((p, i) => {
        const cls = classesByName.get(p.c.name);
        const label = `node->ours ${p.c.label || p.c.name} v${p.version}${p.signed ? ' signed' : ''}`;
        check(label, () => {
            const frames = out[i];
            assert.strictEqual(frames.length, 1, 'our parser found no single frame');
            const f = frames[0];
            assert.strictEqual(f.msgid, cls.MSG_ID);
            assert.strictEqual(f.name, cls.MSG_NAME);
            assert.strictEqual(f.sysid, 1);
            assert.strictEqual(f.compid, 1);
            assert.strictEqual(f.seq, p.seq);
            assert.strictEqual(f.mavlink1, p.version === 1);
            assert.strictEqual(f.len, p.frame[1]);
            // node-mavlink's MAVLink 1 frames carry the extension fields too; our decoder reads what arrives.
            const expected = expectedFor(cls, p.c.values, false);
            const got = {};
            for (const fld of cls.FIELDS) got[fld.source] = f.fields[fld.source];
            assert.deepStrictEqual(got, expected);
            // Re-serializing a received frame reproduces it byte for byte, signature included.
            assert.strictEqual(f.resend, p.frame.toString('hex'));
            if (p.signed) {
                assert.strictEqual(f.incompat, 1);
                assert.strictEqual(f.signature, p.frame.subarray(p.frame.length - 13).toString('hex'));
                const sig = new mavlink.MavLinkPacketSignature(Buffer.from(f.resend, 'hex'));
                assert.ok(sig.matches(key), 'signature no longer matches');
                assert.strictEqual(sig.linkId, 3);
            }
        });
    });
    check('node->ours stream', () => {
        assert.deepStrictEqual(out[plan.length].map(f => f.seq), plan.map(p => p.seq));
    });

    // A node-mavlink frame with one payload bit flipped is refused by our parser.
    const good = nodeFrame(CASES[0], 2, 1, 1, 1, null);
    const bad = Buffer.from(good);
    bad[11] ^= 0x04;
    const [badOut, goodOut] = runHelper([`parse ${bad.toString('hex')}`, `parse ${good.toString('hex')}`]).map(l => JSON.parse(l));
    check('node->ours corrupted frame refused', () => {
        assert.strictEqual(badOut.length, 0);
        assert.strictEqual(goodOut.length, 1);
    });
}

(async () => {
    try {
        await ourFramesDecodedByNode();
        nodeFramesParsedByOurs();
    } catch (e) {
        failed++;
        console.error(`FAIL setup: ${e.stack || e.message}`);
    }
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
})();
