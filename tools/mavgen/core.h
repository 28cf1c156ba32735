/* MAVLink core: types, X.25 checksum, frame parser and finalizer.
 * Copied by tools/mavgen/generate.js into the generated library; the dialect table and the checksum
 * tables come before it. */
#pragma once

#include <stdint.h>
#include <stddef.h>
#include <string.h>
#include <stdbool.h>

#if defined(__BYTE_ORDER__) && (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__)
#error "This MAVLink library packs records by copying them and needs a little-endian target"
#endif

#ifndef MAVLINK_HELPER
#define MAVLINK_HELPER static inline
#endif

#ifdef __cplusplus
#define MAVLINK_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define MAVLINK_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif

#define MAVPACKED(__Declaration__) __Declaration__ __attribute__((packed))

#ifndef MAVLINK_MAX_PAYLOAD_LEN
#define MAVLINK_MAX_PAYLOAD_LEN 255
#endif
#if MAVLINK_MAX_PAYLOAD_LEN != 255
#error "The payload buffer must hold 255 bytes"
#endif

#ifndef MAVLINK_COMM_NUM_BUFFERS
#define MAVLINK_COMM_NUM_BUFFERS 16
#endif

#define MAVLINK_LITTLE_ENDIAN 1
#define MAVLINK_CORE_HEADER_LEN 9          /* length, incompat, compat, seq, sysid, compid, msgid (3) */
#define MAVLINK_CORE_HEADER_MAVLINK1_LEN 5 /* length, seq, sysid, compid, msgid */
#define MAVLINK_NUM_HEADER_BYTES (MAVLINK_CORE_HEADER_LEN + 1)
#define MAVLINK_NUM_CHECKSUM_BYTES 2
#define MAVLINK_SIGNATURE_BLOCK_LEN 13
#define MAVLINK_NUM_NON_PAYLOAD_BYTES (MAVLINK_NUM_HEADER_BYTES + MAVLINK_NUM_CHECKSUM_BYTES)
#define MAVLINK_MAX_PACKET_LEN (MAVLINK_MAX_PAYLOAD_LEN + MAVLINK_NUM_NON_PAYLOAD_BYTES + MAVLINK_SIGNATURE_BLOCK_LEN)

#define MAVLINK_STX 0xFD
#define MAVLINK_STX_MAVLINK1 0xFE

#define MAVLINK_IFLAG_SIGNED 0x01
#define MAVLINK_IFLAG_MASK 0x01

#define MAVLINK_STATUS_FLAG_IN_MAVLINK1 1  /* last incoming frame was MAVLink 1 */
#define MAVLINK_STATUS_FLAG_OUT_MAVLINK1 2 /* finalize outgoing frames as MAVLink 1 */
#define MAVLINK_STATUS_FLAG_IN_SIGNED 4
#define MAVLINK_STATUS_FLAG_IN_BADSIG 8

#define MAV_MSG_ENTRY_FLAG_HAVE_TARGET_SYSTEM 1
#define MAV_MSG_ENTRY_FLAG_HAVE_TARGET_COMPONENT 2

#define X25_INIT_CRC 0xffff
#define X25_VALIDATE_CRC 0xf0b8

typedef struct __mavlink_message {
    uint16_t checksum;      /* sent at the end of the frame */
    uint8_t magic;          /* start byte: MAVLINK_STX or MAVLINK_STX_MAVLINK1 */
    uint8_t len;            /* payload length */
    uint8_t incompat_flags;
    uint8_t compat_flags;
    uint8_t seq;
    uint8_t sysid;
    uint8_t compid;
    uint32_t msgid : 24;
    uint64_t payload64[(MAVLINK_MAX_PAYLOAD_LEN + MAVLINK_NUM_CHECKSUM_BYTES + 7) / 8];
    uint8_t ck[2];          /* checksum bytes as received */
    uint8_t signature[MAVLINK_SIGNATURE_BLOCK_LEN];
} __attribute__((packed)) mavlink_message_t;

typedef enum {
    MAVLINK_COMM_0,
    MAVLINK_COMM_1,
    MAVLINK_COMM_2,
    MAVLINK_COMM_3
} mavlink_channel_t;

typedef enum {
    MAVLINK_PARSE_STATE_UNINIT = 0,
    MAVLINK_PARSE_STATE_IDLE,
    MAVLINK_PARSE_STATE_GOT_STX,
    MAVLINK_PARSE_STATE_GOT_LENGTH,
    MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS,
    MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS,
    MAVLINK_PARSE_STATE_GOT_SEQ,
    MAVLINK_PARSE_STATE_GOT_SYSID,
    MAVLINK_PARSE_STATE_GOT_COMPID,
    MAVLINK_PARSE_STATE_GOT_MSGID1,
    MAVLINK_PARSE_STATE_GOT_MSGID2,
    MAVLINK_PARSE_STATE_GOT_MSGID3,
    MAVLINK_PARSE_STATE_GOT_PAYLOAD,
    MAVLINK_PARSE_STATE_GOT_CRC1,
    MAVLINK_PARSE_STATE_GOT_BAD_CRC1,
    MAVLINK_PARSE_STATE_SIGNATURE_WAIT
} mavlink_parse_state_t;

typedef enum {
    MAVLINK_FRAMING_INCOMPLETE = 0,
    MAVLINK_FRAMING_OK = 1,
    MAVLINK_FRAMING_BAD_CRC = 2,
    MAVLINK_FRAMING_BAD_SIGNATURE = 3
} mavlink_framing_t;

/* Signing records exist for layout compatibility only: this library never signs and never verifies. */
typedef struct __mavlink_signing {
    uint8_t flags;
    uint8_t link_id;
    uint64_t timestamp;
    uint8_t secret_key[32];
} mavlink_signing_t;

typedef struct __mavlink_signing_streams {
    uint16_t num_signing_streams;
} mavlink_signing_streams_t;

typedef struct __mavlink_status {
    uint8_t msg_received;               /* mavlink_framing_t of the last byte */
    uint8_t buffer_overrun;
    uint8_t parse_error;                /* 1 after the byte that ended a bad frame, else 0 */
    mavlink_parse_state_t parse_state;
    uint8_t packet_idx;                 /* payload bytes received so far */
    uint8_t current_rx_seq;
    uint8_t current_tx_seq;
    uint16_t packet_rx_success_count;
    uint16_t packet_rx_drop_count;
    uint8_t flags;                      /* MAVLINK_STATUS_FLAG_* */
    uint8_t signature_wait;             /* signature bytes still to come */
    struct __mavlink_signing *signing;
    struct __mavlink_signing_streams *signing_streams;
} mavlink_status_t;

typedef struct __mavlink_msg_entry {
    uint32_t msgid;
    uint8_t crc_extra;
    uint8_t min_msg_len;
    uint8_t max_msg_len;
    uint8_t flags;                /* MAV_MSG_ENTRY_FLAG_* */
    uint8_t target_system_ofs;
    uint8_t target_component_ofs;
} mavlink_msg_entry_t;

#define _MAV_PAYLOAD(msg) ((const char *)(&((msg)->payload64[0])))
#define _MAV_PAYLOAD_NON_CONST(msg) ((char *)(&((msg)->payload64[0])))

/* ---- X.25 (CRC-16/MCRF4XX) ---- */

MAVLINK_HELPER void crc_init(uint16_t *crcAccum)
{
    *crcAccum = X25_INIT_CRC;
}

MAVLINK_HELPER uint16_t crc_step(uint16_t crc, uint8_t data)
{
    uint8_t tmp = (uint8_t)(data ^ (uint8_t)(crc & 0xff));
    tmp ^= (uint8_t)(tmp << 4);
    return (uint16_t)((crc >> 8) ^ ((uint16_t)tmp << 8) ^ ((uint16_t)tmp << 3) ^ (tmp >> 4));
}

MAVLINK_HELPER void crc_accumulate(uint8_t data, uint16_t *crcAccum)
{
    *crcAccum = crc_step(*crcAccum, data);
}

MAVLINK_HELPER void crc_accumulate_buf(uint16_t *crcAccum, const char *pBuffer, uint16_t length)
{
    const uint8_t *p = (const uint8_t *)pBuffer;
    uint16_t crc = *crcAccum;
    if (length >= 8) {
        /* Four bytes per step through the byte table and its shifted copies (mavlink_crc_tables.h). */
        while (length >= 4) {
            crc = (uint16_t)(mavlink_crc_table[3][(uint8_t)(p[0] ^ (crc & 0xff))] ^
                             mavlink_crc_table[2][(uint8_t)(p[1] ^ (crc >> 8))] ^
                             mavlink_crc_table[1][p[2]] ^ mavlink_crc_table[0][p[3]]);
            p += 4;
            length -= 4;
        }
    }
    while (length--) {
        crc = crc_step(crc, *p++);
    }
    *crcAccum = crc;
}

MAVLINK_HELPER uint16_t crc_calculate(const uint8_t *pBuffer, uint16_t length)
{
    uint16_t crc = X25_INIT_CRC;
    crc_accumulate_buf(&crc, (const char *)pBuffer, length);
    return crc;
}

/* ---- Payload access ---- */

MAVLINK_HELPER void mav_array_memcpy(void *dest, const void *src, size_t n)
{
    if (src == NULL) {
        memset(dest, 0, n);
    } else {
        memcpy(dest, src, n);
    }
}

/* Text fields: copy up to the terminator and zero the rest, so short strings never read past their end. */
MAVLINK_HELPER void mav_array_assign_char(char *dest, const char *src, size_t n)
{
    if (src == NULL) {
        memset(dest, 0, n);
    } else {
        strncpy(dest, src, n);
    }
}

#define _MAV_RETURN_TYPED(TYPE)                                                              \
    MAVLINK_HELPER TYPE _MAV_RETURN_##TYPE(const mavlink_message_t *msg, uint8_t wire_offset) \
    {                                                                                        \
        TYPE r;                                                                              \
        memcpy(&r, _MAV_PAYLOAD(msg) + wire_offset, sizeof(r));                              \
        return r;                                                                            \
    }
_MAV_RETURN_TYPED(char)
_MAV_RETURN_TYPED(int8_t)
_MAV_RETURN_TYPED(uint8_t)
_MAV_RETURN_TYPED(int16_t)
_MAV_RETURN_TYPED(uint16_t)
_MAV_RETURN_TYPED(int32_t)
_MAV_RETURN_TYPED(uint32_t)
_MAV_RETURN_TYPED(int64_t)
_MAV_RETURN_TYPED(uint64_t)
_MAV_RETURN_TYPED(float)
_MAV_RETURN_TYPED(double)
#undef _MAV_RETURN_TYPED

MAVLINK_HELPER uint16_t _MAV_RETURN_array(const mavlink_message_t *msg, void *value, uint8_t array_length,
                                          uint8_t element_size, uint8_t wire_offset)
{
    memcpy(value, _MAV_PAYLOAD(msg) + wire_offset, (size_t)array_length * element_size);
    return array_length;
}

/* ---- Channels ---- */

/* Each translation unit has its own channel tables (function-local statics of static functions),
 * so every sending class keeps its own sequence counters unless it passes a status explicitly.
 * Defining MAVLINK_GET_CHANNEL_STATUS / MAVLINK_GET_CHANNEL_BUFFER before the include replaces them by
 * functions the program defines once, for tables shared across files. */
#ifdef MAVLINK_GET_CHANNEL_STATUS
mavlink_status_t *mavlink_get_channel_status(uint8_t chan);
#else
MAVLINK_HELPER mavlink_status_t *mavlink_get_channel_status(uint8_t chan)
{
    static mavlink_status_t m_mavlink_status[MAVLINK_COMM_NUM_BUFFERS];
    return &m_mavlink_status[chan];
}
#endif

#ifdef MAVLINK_GET_CHANNEL_BUFFER
mavlink_message_t *mavlink_get_channel_buffer(uint8_t chan);
#else
MAVLINK_HELPER mavlink_message_t *mavlink_get_channel_buffer(uint8_t chan)
{
    static mavlink_message_t m_mavlink_buffer[MAVLINK_COMM_NUM_BUFFERS];
    return &m_mavlink_buffer[chan];
}
#endif

MAVLINK_HELPER void mavlink_reset_channel_status(uint8_t chan)
{
    mavlink_get_channel_status(chan)->parse_state = MAVLINK_PARSE_STATE_IDLE;
}

MAVLINK_HELPER void mavlink_set_proto_version(uint8_t chan, unsigned int version)
{
    mavlink_status_t *status = mavlink_get_channel_status(chan);
    if (version > 1) {
        status->flags &= (uint8_t)~MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    } else {
        status->flags |= MAVLINK_STATUS_FLAG_OUT_MAVLINK1;
    }
}

MAVLINK_HELPER unsigned int mavlink_get_proto_version(uint8_t chan)
{
    return (mavlink_get_channel_status(chan)->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1) ? 1u : 2u;
}

/* ---- Dialect table ---- */

MAVLINK_HELPER const mavlink_msg_entry_t *_mav_msg_entries(void)
{
    static const mavlink_msg_entry_t mavlink_message_crcs[] = MAVLINK_MESSAGE_CRCS;
    return mavlink_message_crcs;
}

/* Row of msgid in the table, -1 when the id is not in the set. Ids below 256 (every MAVLink 1 frame and
 * the bulk of any stream) are looked up directly; the rest by bisection. */
MAVLINK_HELPER int _mav_msg_row(uint32_t msgid)
{
    static const uint8_t rows_below_256[256] = MAVLINK_MESSAGE_ROWS_BELOW_256;
    if (msgid < 256) {
        return (int)rows_below_256[msgid] - 1;
    }
    const mavlink_msg_entry_t *t = _mav_msg_entries();
    uint32_t low = MAVLINK_MESSAGE_FIRST_HIGH_ROW, high = MAVLINK_DIALECT_MESSAGE_COUNT;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (t[mid].msgid < msgid) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return (low < MAVLINK_DIALECT_MESSAGE_COUNT && t[low].msgid == msgid) ? (int)low : -1;
}

MAVLINK_HELPER const mavlink_msg_entry_t *mavlink_get_msg_entry(uint32_t msgid)
{
    const int row = _mav_msg_row(msgid);
    return row < 0 ? NULL : &_mav_msg_entries()[row];
}

/* ---- Sending ---- */

/* MAVLink 2 drops trailing zero bytes of the payload but always keeps one. */
MAVLINK_HELPER uint8_t _mav_trim_payload(const char *payload, uint8_t length)
{
    while (length > 1 && payload[length - 1] == 0) {
        length--;
    }
    return length;
}

/* Frames the payload already in msg (msgid set) with the given status: sequence, start byte,
 * length and checksum. Never signs. Returns the length of the frame on the wire. */
MAVLINK_HELPER uint16_t mavlink_finalize_message_buffer(mavlink_message_t *msg, uint8_t system_id, uint8_t component_id,
                                                        mavlink_status_t *status, uint8_t min_length, uint8_t length,
                                                        uint8_t crc_extra)
{
    const bool mavlink1 = (status->flags & MAVLINK_STATUS_FLAG_OUT_MAVLINK1) != 0;
    uint8_t buf[MAVLINK_CORE_HEADER_LEN];
    uint8_t header_len;

    msg->len = mavlink1 ? min_length : _mav_trim_payload(_MAV_PAYLOAD(msg), length);
    msg->sysid = system_id;
    msg->compid = component_id;
    msg->incompat_flags = 0;
    msg->compat_flags = 0;
    msg->seq = status->current_tx_seq;
    status->current_tx_seq = (uint8_t)(status->current_tx_seq + 1);

    buf[0] = msg->len;
    if (mavlink1) {
        msg->magic = MAVLINK_STX_MAVLINK1;
        header_len = MAVLINK_CORE_HEADER_MAVLINK1_LEN;
        buf[1] = msg->seq;
        buf[2] = msg->sysid;
        buf[3] = msg->compid;
        buf[4] = (uint8_t)(msg->msgid & 0xFF);
    } else {
        msg->magic = MAVLINK_STX;
        header_len = MAVLINK_CORE_HEADER_LEN;
        buf[1] = msg->incompat_flags;
        buf[2] = msg->compat_flags;
        buf[3] = msg->seq;
        buf[4] = msg->sysid;
        buf[5] = msg->compid;
        buf[6] = (uint8_t)(msg->msgid & 0xFF);
        buf[7] = (uint8_t)((msg->msgid >> 8) & 0xFF);
        buf[8] = (uint8_t)((msg->msgid >> 16) & 0xFF);
    }

    uint16_t checksum = crc_calculate(buf, header_len);
    crc_accumulate_buf(&checksum, _MAV_PAYLOAD(msg), msg->len);
    crc_accumulate(crc_extra, &checksum);
    msg->checksum = checksum;
    msg->ck[0] = (uint8_t)(checksum & 0xFF);
    msg->ck[1] = (uint8_t)(checksum >> 8);

    return (uint16_t)(msg->len + header_len + 1 + MAVLINK_NUM_CHECKSUM_BYTES);
}

MAVLINK_HELPER uint16_t mavlink_finalize_message_chan(mavlink_message_t *msg, uint8_t system_id, uint8_t component_id,
                                                      uint8_t chan, uint8_t min_length, uint8_t length, uint8_t crc_extra)
{
    return mavlink_finalize_message_buffer(msg, system_id, component_id, mavlink_get_channel_status(chan),
                                           min_length, length, crc_extra);
}

MAVLINK_HELPER uint16_t mavlink_finalize_message(mavlink_message_t *msg, uint8_t system_id, uint8_t component_id,
                                                 uint8_t min_length, uint8_t length, uint8_t crc_extra)
{
    return mavlink_finalize_message_chan(msg, system_id, component_id, MAVLINK_COMM_0, min_length, length, crc_extra);
}

/* Serializes a finalized or received message as it travels: header, payload of msg->len bytes,
 * checksum and, for a signed frame, its signature. buf needs MAVLINK_MAX_PACKET_LEN bytes. */
MAVLINK_HELPER uint16_t mavlink_msg_to_send_buffer(uint8_t *buf, const mavlink_message_t *msg)
{
    uint8_t header_len;
    uint8_t signature_len = 0;
    const uint8_t length = msg->len;

    buf[0] = msg->magic;
    buf[1] = length;
    if (msg->magic == MAVLINK_STX_MAVLINK1) {
        header_len = MAVLINK_CORE_HEADER_MAVLINK1_LEN;
        buf[2] = msg->seq;
        buf[3] = msg->sysid;
        buf[4] = msg->compid;
        buf[5] = (uint8_t)(msg->msgid & 0xFF);
    } else {
        header_len = MAVLINK_CORE_HEADER_LEN;
        if (msg->incompat_flags & MAVLINK_IFLAG_SIGNED) {
            signature_len = MAVLINK_SIGNATURE_BLOCK_LEN;
        }
        buf[2] = msg->incompat_flags;
        buf[3] = msg->compat_flags;
        buf[4] = msg->seq;
        buf[5] = msg->sysid;
        buf[6] = msg->compid;
        buf[7] = (uint8_t)(msg->msgid & 0xFF);
        buf[8] = (uint8_t)((msg->msgid >> 8) & 0xFF);
        buf[9] = (uint8_t)((msg->msgid >> 16) & 0xFF);
    }
    memcpy(&buf[header_len + 1], _MAV_PAYLOAD(msg), length);
    uint8_t *ck = buf + header_len + 1 + length;
    ck[0] = (uint8_t)(msg->checksum & 0xFF);
    ck[1] = (uint8_t)(msg->checksum >> 8);
    if (signature_len > 0) {
        memcpy(&ck[2], msg->signature, signature_len);
    }
    return (uint16_t)(header_len + 1 + length + MAVLINK_NUM_CHECKSUM_BYTES + signature_len);
}

MAVLINK_HELPER uint16_t mavlink_msg_get_send_buffer_length(const mavlink_message_t *msg)
{
    if (msg->magic == MAVLINK_STX_MAVLINK1) {
        return (uint16_t)(msg->len + MAVLINK_CORE_HEADER_MAVLINK1_LEN + 1 + MAVLINK_NUM_CHECKSUM_BYTES);
    }
    const uint16_t signature_len = (msg->incompat_flags & MAVLINK_IFLAG_SIGNED) ? MAVLINK_SIGNATURE_BLOCK_LEN : 0;
    return (uint16_t)(msg->len + MAVLINK_NUM_NON_PAYLOAD_BYTES + signature_len);
}

/* ---- Receiving ---- */

MAVLINK_HELPER void mavlink_start_checksum(mavlink_message_t *msg)
{
    msg->checksum = X25_INIT_CRC;
}

MAVLINK_HELPER void mavlink_update_checksum(mavlink_message_t *msg, uint8_t c)
{
    msg->checksum = crc_step(msg->checksum, c);
}

MAVLINK_HELPER void _mav_parse_error(mavlink_status_t *status)
{
    status->parse_error++;
}

MAVLINK_HELPER void _mav_begin_frame(mavlink_message_t *rxmsg, mavlink_status_t *status, uint8_t c)
{
    status->parse_state = MAVLINK_PARSE_STATE_GOT_STX;
    rxmsg->len = 0;
    rxmsg->magic = c;
    if (c == MAVLINK_STX) {
        status->flags &= (uint8_t)~MAVLINK_STATUS_FLAG_IN_MAVLINK1;
    } else {
        status->flags |= MAVLINK_STATUS_FLAG_IN_MAVLINK1;
    }
    mavlink_start_checksum(rxmsg);
}

/* Common end of every byte: what the caller's status copy and message see. */
MAVLINK_HELPER uint8_t _mav_frame_char_done(mavlink_message_t *rxmsg, mavlink_status_t *status,
                                            mavlink_message_t *r_message, mavlink_status_t *r_mavlink_status)
{
    if (status->msg_received == MAVLINK_FRAMING_OK) {
        status->current_rx_seq = rxmsg->seq;
        /* The drop count means nothing before the first good frame. */
        if (status->packet_rx_success_count == 0) {
            status->packet_rx_drop_count = 0;
        }
        status->packet_rx_success_count++;
    }
    if (r_message != NULL) {
        r_message->len = rxmsg->len;
    }
    if (r_mavlink_status != NULL) {
        r_mavlink_status->parse_state = status->parse_state;
        r_mavlink_status->packet_idx = status->packet_idx;
        r_mavlink_status->current_rx_seq = (uint8_t)(status->current_rx_seq + 1);
        r_mavlink_status->packet_rx_success_count = status->packet_rx_success_count;
        r_mavlink_status->packet_rx_drop_count = status->parse_error;
        r_mavlink_status->flags = status->flags;
    }
    status->parse_error = 0;
    if (status->msg_received == MAVLINK_FRAMING_BAD_CRC && r_message != NULL) {
        /* Keep the wire checksum so a forwarded copy is not silently repaired. */
        r_message->checksum = (uint16_t)(rxmsg->ck[0] | (rxmsg->ck[1] << 8));
    }
    return status->msg_received;
}

/* One byte of the frame state machine on an explicit buffer and status. Returns a mavlink_framing_t;
 * on MAVLINK_FRAMING_OK (and on a bad checksum) r_message holds a full copy of the frame. */
MAVLINK_HELPER uint8_t mavlink_frame_char_buffer(mavlink_message_t *rxmsg, mavlink_status_t *status, uint8_t c,
                                                 mavlink_message_t *r_message, mavlink_status_t *r_mavlink_status)
{
    status->msg_received = MAVLINK_FRAMING_INCOMPLETE;

    /* Payload bytes are the bulk of the stream: keep their path short. */
    if (status->parse_state == MAVLINK_PARSE_STATE_GOT_MSGID3) {
        _MAV_PAYLOAD_NON_CONST(rxmsg)[status->packet_idx] = (char)c;
        if (++status->packet_idx == rxmsg->len) {
            status->parse_state = MAVLINK_PARSE_STATE_GOT_PAYLOAD;
        }
        if (r_message != NULL) {
            r_message->len = rxmsg->len;
        }
        if (r_mavlink_status != NULL) {
            return _mav_frame_char_done(rxmsg, status, r_message, r_mavlink_status);
        }
        status->parse_error = 0;
        return MAVLINK_FRAMING_INCOMPLETE;
    }

    switch (status->parse_state) {
    case MAVLINK_PARSE_STATE_UNINIT:
    case MAVLINK_PARSE_STATE_IDLE:
        if (c == MAVLINK_STX || c == MAVLINK_STX_MAVLINK1) {
            _mav_begin_frame(rxmsg, status, c);
        }
        break;

    case MAVLINK_PARSE_STATE_GOT_STX:
        rxmsg->len = c;
        status->packet_idx = 0;
        if (status->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1) {
            rxmsg->incompat_flags = 0;
            rxmsg->compat_flags = 0;
            status->parse_state = MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS;
        } else {
            status->parse_state = MAVLINK_PARSE_STATE_GOT_LENGTH;
        }
        break;

    case MAVLINK_PARSE_STATE_GOT_LENGTH:
        rxmsg->incompat_flags = c;
        if ((rxmsg->incompat_flags & ~MAVLINK_IFLAG_MASK) != 0) {
            /* A feature this library does not understand: the frame cannot be read. */
            _mav_parse_error(status);
            status->msg_received = 0;
            status->parse_state = MAVLINK_PARSE_STATE_IDLE;
            /* A frame cut short after its length: this byte may start the next one. */
            if (c == MAVLINK_STX || c == MAVLINK_STX_MAVLINK1) {
                _mav_begin_frame(rxmsg, status, c);
            }
            break;
        }
        status->parse_state = MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS;
        break;

    case MAVLINK_PARSE_STATE_GOT_INCOMPAT_FLAGS:
        rxmsg->compat_flags = c;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS;
        break;

    case MAVLINK_PARSE_STATE_GOT_COMPAT_FLAGS:
        rxmsg->seq = c;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_SEQ;
        break;

    case MAVLINK_PARSE_STATE_GOT_SEQ:
        rxmsg->sysid = c;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_SYSID;
        break;

    case MAVLINK_PARSE_STATE_GOT_SYSID:
        rxmsg->compid = c;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_COMPID;
        break;

    case MAVLINK_PARSE_STATE_GOT_COMPID:
        rxmsg->msgid = c;
        if (status->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1) {
            status->parse_state = rxmsg->len > 0 ? MAVLINK_PARSE_STATE_GOT_MSGID3 : MAVLINK_PARSE_STATE_GOT_PAYLOAD;
        } else {
            status->parse_state = MAVLINK_PARSE_STATE_GOT_MSGID1;
        }
        break;

    case MAVLINK_PARSE_STATE_GOT_MSGID1:
        rxmsg->msgid |= (uint32_t)c << 8;
        status->parse_state = MAVLINK_PARSE_STATE_GOT_MSGID2;
        break;

    case MAVLINK_PARSE_STATE_GOT_MSGID2:
        rxmsg->msgid |= (uint32_t)c << 16;
        status->parse_state = rxmsg->len > 0 ? MAVLINK_PARSE_STATE_GOT_MSGID3 : MAVLINK_PARSE_STATE_GOT_PAYLOAD;
        break;

    case MAVLINK_PARSE_STATE_GOT_MSGID3: /* handled above */
        break;

    case MAVLINK_PARSE_STATE_GOT_PAYLOAD: {
        static const uint8_t record_lens[] = MAVLINK_MESSAGE_RECORD_LENS;
        const int row = _mav_msg_row(rxmsg->msgid);
        const uint8_t crc_extra = row >= 0 ? _mav_msg_entries()[row].crc_extra : 0;
        /* Header and payload are checksummed here in one pass rather than byte by byte. */
        uint8_t hdr[MAVLINK_CORE_HEADER_LEN];
        uint8_t n = 0;
        hdr[n++] = rxmsg->len;
        if (!(status->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1)) {
            hdr[n++] = rxmsg->incompat_flags;
            hdr[n++] = rxmsg->compat_flags;
        }
        hdr[n++] = rxmsg->seq;
        hdr[n++] = rxmsg->sysid;
        hdr[n++] = rxmsg->compid;
        hdr[n++] = (uint8_t)(rxmsg->msgid & 0xFF);
        if (!(status->flags & MAVLINK_STATUS_FLAG_IN_MAVLINK1)) {
            hdr[n++] = (uint8_t)((rxmsg->msgid >> 8) & 0xFF);
            hdr[n++] = (uint8_t)((rxmsg->msgid >> 16) & 0xFF);
        }
        uint16_t crc = crc_calculate(hdr, n);
        crc_accumulate_buf(&crc, _MAV_PAYLOAD(rxmsg), rxmsg->len);
        rxmsg->checksum = crc_step(crc, crc_extra);
        status->parse_state = (c != (rxmsg->checksum & 0xFF)) ? MAVLINK_PARSE_STATE_GOT_BAD_CRC1
                                                              : MAVLINK_PARSE_STATE_GOT_CRC1;
        rxmsg->ck[0] = c;
        /* Short payloads (MAVLink 2 truncation, older senders) read as zeros up to the record's length, which
         * may exceed the table's max_msg_len: the getters read the whole record. */
        if (row >= 0 && status->packet_idx < record_lens[row]) {
            memset(&_MAV_PAYLOAD_NON_CONST(rxmsg)[status->packet_idx], 0, record_lens[row] - status->packet_idx);
        }
        break;
    }

    case MAVLINK_PARSE_STATE_GOT_CRC1:
    case MAVLINK_PARSE_STATE_GOT_BAD_CRC1:
        if (status->parse_state == MAVLINK_PARSE_STATE_GOT_BAD_CRC1 || c != (rxmsg->checksum >> 8)) {
            status->msg_received = MAVLINK_FRAMING_BAD_CRC;
        } else {
            status->msg_received = MAVLINK_FRAMING_OK;
        }
        rxmsg->ck[1] = c;
        if ((rxmsg->incompat_flags & MAVLINK_IFLAG_SIGNED) && status->msg_received == MAVLINK_FRAMING_OK) {
            /* No signing record is installed: the signature is read but not checked. */
            status->parse_state = MAVLINK_PARSE_STATE_SIGNATURE_WAIT;
            status->signature_wait = MAVLINK_SIGNATURE_BLOCK_LEN;
            status->msg_received = MAVLINK_FRAMING_INCOMPLETE;
        } else {
            status->parse_state = MAVLINK_PARSE_STATE_IDLE;
            if (r_message != NULL) {
                memcpy(r_message, rxmsg, sizeof(mavlink_message_t));
            }
        }
        break;

    case MAVLINK_PARSE_STATE_SIGNATURE_WAIT:
        rxmsg->signature[MAVLINK_SIGNATURE_BLOCK_LEN - status->signature_wait] = c;
        status->signature_wait--;
        if (status->signature_wait == 0) {
            status->msg_received = MAVLINK_FRAMING_OK;
            status->parse_state = MAVLINK_PARSE_STATE_IDLE;
            if (r_message != NULL) {
                memcpy(r_message, rxmsg, sizeof(mavlink_message_t));
            }
        }
        break;
    }

    return _mav_frame_char_done(rxmsg, status, r_message, r_mavlink_status);
}

MAVLINK_HELPER uint8_t mavlink_frame_char(uint8_t chan, uint8_t c, mavlink_message_t *r_message,
                                          mavlink_status_t *r_mavlink_status)
{
    return mavlink_frame_char_buffer(mavlink_get_channel_buffer(chan), mavlink_get_channel_status(chan), c,
                                     r_message, r_mavlink_status);
}

/* Like mavlink_frame_char_buffer, but a frame with a bad checksum counts as a parse error and yields 0;
 * when the byte that ended it is a start byte of either version, a new frame starts at that byte (a frame
 * that lost a byte on the way ends on the start byte of the next one). */
MAVLINK_HELPER uint8_t mavlink_parse_char_buffer(mavlink_message_t *rxmsg, mavlink_status_t *status, uint8_t c,
                                                 mavlink_message_t *r_message, mavlink_status_t *r_mavlink_status)
{
    const uint8_t msg_received = mavlink_frame_char_buffer(rxmsg, status, c, r_message, r_mavlink_status);
    if (msg_received == MAVLINK_FRAMING_BAD_CRC || msg_received == MAVLINK_FRAMING_BAD_SIGNATURE) {
        _mav_parse_error(status);
        status->msg_received = MAVLINK_FRAMING_INCOMPLETE;
        status->parse_state = MAVLINK_PARSE_STATE_IDLE;
        if (c == MAVLINK_STX || c == MAVLINK_STX_MAVLINK1) {
            /* Also sets the version flag afresh, whatever the bad frame left behind. */
            _mav_begin_frame(rxmsg, status, c);
        }
        return 0;
    }
    return msg_received;
}

/* Feeds one byte to the parser of channel chan. Returns 1 when r_message holds a complete good frame. */
MAVLINK_HELPER uint8_t mavlink_parse_char(uint8_t chan, uint8_t c, mavlink_message_t *r_message,
                                          mavlink_status_t *r_mavlink_status)
{
    return mavlink_parse_char_buffer(mavlink_get_channel_buffer(chan), mavlink_get_channel_status(chan), c,
                                     r_message, r_mavlink_status);
}
