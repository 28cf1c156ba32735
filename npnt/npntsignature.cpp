// The enveloped XML signature of a permission artefact. Instead of a general canonicaliser both
// digests are taken over the artefact text with one fixed rewrite; the structure and markup checks
// made at load (npnthandle.cpp) keep that rewrite meaning the same document as the bytes.

#include "npnt/npnthandle.h"

#include "npnt/npntfilestore.h"

#include <QDebug>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The opening tag SignedInfo has once it stands alone with the signature namespace.
const char kSignedInfoOpening[] = "<SignedInfo xmlns=\"http://www.w3.org/2000/09/xmldsig#\">";
static_assert(sizeof(kSignedInfoOpening) - 1 == 55, "the SignedInfo opening tag is 55 bytes");

const int kPendingNameMax = 31;

bool sha256(NpntVerifyContext *context, const QByteArray &data, unsigned char out[32])
{
    if (!context->sha256State)
        context->sha256State = EVP_MD_CTX_new();
    unsigned int len = 0;
    return context->sha256State && EVP_DigestInit_ex(context->sha256State, EVP_sha256(), nullptr) == 1
        && EVP_DigestUpdate(context->sha256State, data.constData(), size_t(data.size())) == 1
        && EVP_DigestFinal_ex(context->sha256State, out, &len) == 1 && len == 32;
}

} // namespace

NpntVerifyContext::~NpntVerifyContext()
{
    EVP_MD_CTX_free(sha256State);
    EVP_PKEY_free(authorityKey);
    EVP_PKEY_CTX_free(verifyOperation);
}

namespace {

// The rewrite both digests are taken over. A start tag's name ends at a blank or ">"; a name that
// ended at a blank is pending, and with `expand` a "/>" closing that tag becomes "></name>". As
// in the canonical form the signer hashes, comments are left out and a ">" of character data is
// written "&gt;"; attribute values pass as they are.
bool rewrite(const char *r, int n, char nextAfterStretch, bool expand, QByteArray *out)
{
    QByteArray pending;
    bool inTag = false;
    char quote = 0;
    const auto trackQuote = [&quote](char c) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        }
    };
    int i = 0;
    while (i < n) {
        const char c = r[i];
        if (inTag) {
            const char next = i + 1 < n ? r[i + 1] : nextAfterStretch;
            if (!quote && expand && !pending.isEmpty() && c == '/' && next == '>') {
                out->append("></").append(pending);
                pending.clear();
                i += 1;
                continue;
            }
            if (!quote && c == '>')
                inTag = false;
            else
                trackQuote(c);
            out->append(c);
            i += 1;
            continue;
        }
        if (c != '<') {
            if (c == '>')
                out->append("&gt;");
            else
                out->append(c);
            i += 1;
            continue;
        }
        if (n - i >= 4 && std::memcmp(r + i, "<!--", 4) == 0) {
            // The parser has checked that every comment ends; the stretches never cut one.
            int end = i + 4;
            while (end + 2 < n && std::memcmp(r + end, "-->", 3) != 0)
                ++end;
            if (end + 2 >= n)
                return false;
            i = end + 3;
            continue;
        }
        inTag = true;
        if (i + 1 == n) {
            out->append('<');
            i += 1;
        } else if (r[i + 1] == ' ' || r[i + 1] == '>') {
            pending.clear();
            out->append('<');
            i += 1;
        } else {
            int j = i + 1;
            while (j < n && r[j] != ' ' && r[j] != '>')
                ++j;
            const QByteArray name(r + i + 1, j - i - 1);
            if (name.size() > kPendingNameMax)
                return false;
            out->append('<').append(name);
            // A name that ran into attributes (written on another line) may hold an open quote.
            for (char k : name)
                trackQuote(k);
            if (j < n && r[j] == ' ')
                pending = name;
            else if (j < n && r[j] == '>')
                pending.clear();
            i = j;
        }
    }
    return true;
}

} // namespace

bool npnt_rewrite_stretch(const char *r, int n, char nextAfterStretch, QByteArray *out)
{
    return rewrite(r, n, nextAfterStretch, true, out);
}

bool npnt_rewrite_tail(const char *r, int n, QByteArray *out)
{
    return rewrite(r, n, '\0', false, out);
}

int npnt_rsa_verify_digest(NpntVerifyContext *context, NpntHandle *handle, const unsigned char *digest,
                           uint16_t digestLength, const unsigned char *signature, uint16_t signatureLength)
{
    if (!context || !digest || !signature || !handle)
        return -1;
    EVP_PKEY_free(context->authorityKey);
    context->authorityKey = nullptr;
    // The provisioned authority key only; nothing the artefact carries is taken as a key.
    const QByteArray path = NpntFileStore::getInstance()->getDgcaPublicKeyPath().toLocal8Bit();
    FILE *file = std::fopen(path.constData(), "rb");
    if (!file)
        return -1;
    context->authorityKey = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!context->authorityKey || EVP_PKEY_base_id(context->authorityKey) != EVP_PKEY_RSA)
        return -1;
    context->verifyOperation = EVP_PKEY_CTX_new(context->authorityKey, nullptr);
    if (!context->verifyOperation)
        return -1;
    if (EVP_PKEY_verify_init(context->verifyOperation) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(context->verifyOperation, RSA_PKCS1_PADDING) <= 0
        || EVP_PKEY_CTX_set_signature_md(context->verifyOperation, EVP_sha256()) <= 0) {
        EVP_PKEY_CTX_free(context->verifyOperation);
        context->verifyOperation = nullptr;
        return -1;
    }
    const int result = EVP_PKEY_verify(context->verifyOperation, signature, signatureLength, digest, digestLength);
    EVP_PKEY_CTX_free(context->verifyOperation);
    context->verifyOperation = nullptr;
    return result;
}

int npnt_verify_xml_signature(NpntVerifyContext *context, NpntHandle *handle)
{
    if (!context || !handle || !handle->xmlText || !handle->xmlTree)
        return NPNT_BAD_SIGNATURE_STRUCTURE;
    const NpntSignatureLayout &l = handle->layout;
    if (l.uaPermission < 0 || !l.signatureNode)
        return NPNT_BAD_SIGNATURE_STRUCTURE;
    const char *text = handle->xmlText;
    const int size = handle->xmlTextSize;

    // SignedInfo: from just after "<SignedInfo>" to just before "<SignatureValue".
    const int first = l.signedInfo + 12;
    const int firstLength = l.signatureValue - first;
    if (firstLength < 0 || firstLength > 32767)
        return NPNT_BAD_SIGNATURE_STRUCTURE;
    QByteArray signedInfo(kSignedInfoOpening);
    if (!npnt_rewrite_stretch(text + first, firstLength, text[l.signatureValue], &signedInfo))
        return NPNT_BAD_SIGNATURE_STRUCTURE;
    unsigned char signedInfoDigest[32];
    if (!sha256(context, signedInfo, signedInfoDigest))
        return NPNT_SIGNATURE_NOT_VERIFIED;

    // This Signature's own SignatureValue and, below, DigestValue inside the SignedInfo just hashed.
    const NpntXmlNode *signatureValue = nullptr;
    const NpntXmlNode *digestValue = nullptr;
    for (const auto &c : l.signatureNode->children) {
        if (c->name == QLatin1String("SignatureValue"))
            signatureValue = c.get();
        if (c->name == QLatin1String("SignedInfo")) {
            std::vector<const NpntXmlNode *> stack{c.get()};
            while (!stack.empty() && !digestValue) {
                const NpntXmlNode *n = stack.back();
                stack.pop_back();
                for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
                    if ((*it)->name == QLatin1String("DigestValue"))
                        digestValue = it->get();
                    stack.push_back(it->get());
                }
            }
        }
    }
    const QByteArray signatureText = signatureValue ? signatureValue->text.toLatin1() : QByteArray();
    if (signatureText.trimmed().isEmpty())
        return NPNT_NO_SIGNATURE_VALUE;
    if (signatureText.size() > 65535)
        return NPNT_SIGNATURE_NOT_VERIFIED;
    uint16_t signatureLength = 0;
    unsigned char *decoded = base64Decode(signatureText.constData(), uint16_t(signatureText.size()), &signatureLength);
    if (!decoded)
        return NPNT_SIGNATURE_NOT_VERIFIED;
    const int verified = npnt_rsa_verify_digest(context, handle, signedInfoDigest, 32, decoded, signatureLength);
    std::free(decoded);
    if (verified < 1)
        return NPNT_SIGNATURE_NOT_VERIFIED;

    // The content: UAPermission up to the Signature, then everything after it.
    const int secondLength = l.signature - l.uaPermission;
    if (secondLength < 0 || secondLength > 32767)
        return NPNT_BAD_SIGNATURE_STRUCTURE;
    QByteArray content;
    if (!npnt_rewrite_stretch(text + l.uaPermission, secondLength, text[l.signature], &content))
        return NPNT_BAD_SIGNATURE_STRUCTURE;
    const int tail = l.signatureEnd + 12;
    if (!npnt_rewrite_tail(text + tail, size - tail, &content))
        return NPNT_BAD_SIGNATURE_STRUCTURE;
    unsigned char contentDigest[32];
    if (!sha256(context, content, contentDigest))
        return NPNT_DIGEST_MISMATCH;
    uint16_t digestTextLength = 0;
    char *digestText = base64Encode(contentDigest, 32, &digestTextLength);
    if (!digestText || digestTextLength != 44) {
        std::free(digestText);
        return NPNT_DIGEST_MISMATCH;
    }
    std::memcpy(context->artefactDigestText, digestText, 45);
    std::free(digestText);

    const QByteArray expected = digestValue ? digestValue->text.trimmed().toLatin1() : QByteArray();
    if (expected.size() < 43 || std::memcmp(expected.constData(), context->artefactDigestText, 43) != 0)
        return NPNT_DIGEST_MISMATCH;
    return NPNT_OK;
}
