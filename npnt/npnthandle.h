#ifndef NPNTHANDLE_H
#define NPNTHANDLE_H

// Permission artefacts: one artefact per handle, read, checked and answered with 0 (valid) or a
// negative code. Plain functions over plain records; only one artefact is checked at a time.

#include <QGeoCoordinate>
#include <QList>
#include <QString>
#include <QXmlStreamAttributes>

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct evp_pkey_ctx_st EVP_PKEY_CTX;

enum NpntResult : int8_t {
    NPNT_OK = 0,
    NPNT_BAD_SIGNATURE_STRUCTURE = -1,
    NPNT_SIGNATURE_NOT_VERIFIED = -3,
    NPNT_HANDLE_IN_USE = -5,
    NPNT_NO_HANDLE = -6,
    NPNT_BAD_ARTIFACT = -7,
    NPNT_DIGEST_MISMATCH = -8,
    NPNT_NO_SIGNATURE_VALUE = -9,
    NPNT_BAD_FENCE = -10,
    NPNT_BAD_FLIGHT_WINDOW = -13,
    NPNT_BAD_UUID = -14,
    NPNT_BAD_OPERATOR_ID = -15,
    NPNT_BAD_UIN = -16,
};

// One element of a parsed artefact.
struct NpntXmlNode {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    NpntXmlNode *parent = nullptr;
    std::vector<std::unique_ptr<NpntXmlNode>> children;
    QString attribute(const QString &key, bool *found = nullptr) const;
};

// Where the parts of the enveloped signature lie in the artefact text (byte offsets); set at load
// when the structure is sound.
struct NpntSignatureLayout {
    int uaPermission = -1;     // "<UAPermission"
    int signature = -1;        // "<Signature"
    int signedInfo = -1;       // "<SignedInfo>"
    int signatureValue = -1;   // "<SignatureValue"
    int signatureEnd = -1;     // "</Signature>"
    const NpntXmlNode *signatureNode = nullptr;
};

struct NpntFence {
    float maxAltitude = 0;
    int8_t nverts = 0;
};

struct NpntParams {
    char *uinNo = nullptr;
    char *adcNumber = nullptr;
    char *ficNumber = nullptr;
    tm flightStartTime{};
    tm flightEndTime{};
};

struct NpntHandle {
    char *xmlText = nullptr;
    uint16_t xmlLength = 0;
    uint8_t strictChecks = 0;
    std::unique_ptr<NpntXmlNode> xmlTree;
    NpntFence fence;
    NpntParams params;
    char *operatorId = nullptr;
    char *UUID = nullptr;
    char *permissionArtifactId = nullptr;
    QList<QGeoCoordinate> fenceCoordinates;
    // Our own: the text length and the signature layout, which confine every field to the signed text.
    int xmlTextSize = 0;
    NpntSignatureLayout layout;
    NpntHandle() = default;
    NpntHandle(const NpntHandle &) = delete;
    NpntHandle &operator=(const NpntHandle &) = delete;
    ~NpntHandle();
};

struct NpntVerifyContext {
    EVP_MD_CTX *sha256State = nullptr;
    EVP_PKEY *authorityKey = nullptr;
    EVP_PKEY_CTX *verifyOperation = nullptr;
    char artefactDigestText[45] = {0};
    NpntVerifyContext() = default;
    NpntVerifyContext(const NpntVerifyContext &) = delete;
    NpntVerifyContext &operator=(const NpntVerifyContext &) = delete;
    ~NpntVerifyContext();
};

void npnt_init_context(NpntVerifyContext *context);
int npnt_reset_handle(NpntVerifyContext *context, NpntHandle *handle);
int npnt_load_artifact(NpntVerifyContext *context, NpntHandle *handle, const char *data, uint16_t size, bool base64);

int8_t npnt_alloc_and_get_fence_points(NpntVerifyContext *context, NpntHandle *handle);
int npnt_check_fence_against_plan(NpntVerifyContext *context, NpntHandle *handle);
int npnt_get_max_altitude(NpntVerifyContext *context, NpntHandle *handle, float *maxAltitude);
int npnt_check_header_attributes(NpntVerifyContext *context, NpntHandle *handle);
void npnt_parse_time(NpntVerifyContext *context, const char *text, tm *out, bool strict);
int npnt_check_flight_window(NpntVerifyContext *context, tm *start, tm *end);
int npnt_day_difference(NpntVerifyContext *context, const tm *a, const tm *b);
// The value after the first occurrence of `name` in `xmlText` (see the signed-text rule in the
// source); `out` is left as it was when nothing usable is found.
void npnt_find_attribute_text(NpntVerifyContext *context, const char *xmlText, const char *name, char **out);
char *npnt_copy_attribute(NpntVerifyContext *context, const NpntXmlNode *element, const char *name);

// The enveloped signature: structure, SignedInfo signature against "NPNT/dgcaPubliceKey.pem", and
// the content digest against DigestValue.
int npnt_verify_xml_signature(NpntVerifyContext *context, NpntHandle *handle);
int npnt_rsa_verify_digest(NpntVerifyContext *context, NpntHandle *handle, const unsigned char *digest,
                           uint16_t digestLength, const unsigned char *signature, uint16_t signatureLength);

// The rewrite both digests are taken over: an empty element with attributes and a closing slash
// gets an explicit end tag; comments are left out and a ">" of character data is written "&gt;",
// as in the canonical form the signer hashed. Appends to `out`; false when an element name is too
// long or a comment does not end.
bool npnt_rewrite_stretch(const char *stretch, int length, char nextAfterStretch, QByteArray *out);
// The same for the text after the Signature, which is hashed without the empty-element rule.
bool npnt_rewrite_tail(const char *tail, int length, QByteArray *out);

#endif // NPNTHANDLE_H
