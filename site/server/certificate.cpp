#include "server/certificate.hpp"

#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <array>
#include <ctime>
#include <memory>

namespace tavrine::site {
namespace {

struct KeyDeinit {
    void operator()(gnutls_x509_privkey_t key) const { gnutls_x509_privkey_deinit(key); }
};
struct CrtDeinit {
    void operator()(gnutls_x509_crt_t crt) const { gnutls_x509_crt_deinit(crt); }
};
using Key = std::unique_ptr<std::remove_pointer_t<gnutls_x509_privkey_t>, KeyDeinit>;
using Crt = std::unique_ptr<std::remove_pointer_t<gnutls_x509_crt_t>, CrtDeinit>;

constexpr time_t kHour = 60 * 60;
constexpr time_t kValidity = 30 * 24 * kHour;
constexpr char kCommonName[] = "Tavrine loopback site";

std::optional<std::string> takeDatum(int result, gnutls_datum_t datum) {
    if (result < 0) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(datum.data), datum.size);
    gnutls_free(datum.data);
    return text;
}

// P-256: quick to make at every start, and every TLS stack in use takes it.
Key makeKey() {
    gnutls_x509_privkey_t raw = nullptr;
    if (gnutls_x509_privkey_init(&raw) < 0) return nullptr;
    Key key(raw);
    const unsigned bits = GNUTLS_CURVE_TO_BITS(GNUTLS_ECC_CURVE_SECP256R1);
    if (gnutls_x509_privkey_generate(key.get(), GNUTLS_PK_ECDSA, bits, 0) < 0) return nullptr;
    return key;
}

bool setSerial(gnutls_x509_crt_t crt) {
    std::array<unsigned char, 16> serial{};
    if (gnutls_rnd(GNUTLS_RND_NONCE, serial.data(), serial.size()) < 0) return false;
    serial[0] &= 0x7f;  // a serial is a positive integer
    serial[0] |= 0x01;  // and has no leading zero byte
    return gnutls_x509_crt_set_serial(crt, serial.data(), serial.size()) >= 0;
}

bool setNames(gnutls_x509_crt_t crt, const std::vector<std::string>& hosts) {
    if (gnutls_x509_crt_set_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, kCommonName, sizeof kCommonName - 1) < 0)
        return false;
    for (const std::string& host : hosts) {
        if (gnutls_x509_crt_set_subject_alt_name(crt, GNUTLS_SAN_DNSNAME, host.data(),
                                                 static_cast<unsigned>(host.size()), GNUTLS_FSAN_APPEND) < 0)
            return false;
    }
    return true;
}

// A plain end-entity certificate: clients are told to trust exactly this one
// for the served hosts, so it must never be able to vouch for another.
bool setUsage(gnutls_x509_crt_t crt, gnutls_x509_privkey_t key) {
    std::array<unsigned char, 64> keyId{};
    size_t keyIdSize = keyId.size();
    return gnutls_x509_crt_set_basic_constraints(crt, 0, -1) >= 0 &&
           gnutls_x509_crt_set_key_usage(crt, GNUTLS_KEY_DIGITAL_SIGNATURE) >= 0 &&
           gnutls_x509_crt_set_key_purpose_oid(crt, GNUTLS_KP_TLS_WWW_SERVER, 0) >= 0 &&
           gnutls_x509_privkey_get_key_id(key, GNUTLS_KEYID_USE_SHA1, keyId.data(), &keyIdSize) >= 0 &&
           gnutls_x509_crt_set_subject_key_id(crt, keyId.data(), keyIdSize) >= 0;
}

Crt makeSignedCertificate(gnutls_x509_privkey_t key, const std::vector<std::string>& hosts) {
    gnutls_x509_crt_t raw = nullptr;
    if (gnutls_x509_crt_init(&raw) < 0) return nullptr;
    Crt crt(raw);
    const time_t now = std::time(nullptr);
    const bool ok = gnutls_x509_crt_set_version(crt.get(), 3) >= 0 && gnutls_x509_crt_set_key(crt.get(), key) >= 0 &&
                    setSerial(crt.get()) && gnutls_x509_crt_set_activation_time(crt.get(), now - kHour) >= 0 &&
                    gnutls_x509_crt_set_expiration_time(crt.get(), now + kValidity) >= 0 &&
                    setNames(crt.get(), hosts) && setUsage(crt.get(), key) &&
                    gnutls_x509_crt_sign2(crt.get(), crt.get(), key, GNUTLS_DIG_SHA256, 0) >= 0;
    return ok ? std::move(crt) : nullptr;
}

}  // namespace

std::string publicKeyPin(const std::string& certificatePem) {
    gnutls_x509_crt_t raw = nullptr;
    if (gnutls_x509_crt_init(&raw) < 0) return {};
    Crt crt(raw);
    const gnutls_datum_t pem{reinterpret_cast<unsigned char*>(const_cast<char*>(certificatePem.data())),
                             static_cast<unsigned>(certificatePem.size())};
    std::array<unsigned char, 32> digest{};
    size_t size = digest.size();
    if (gnutls_x509_crt_import(crt.get(), &pem, GNUTLS_X509_FMT_PEM) < 0 ||
        gnutls_x509_crt_get_key_id(crt.get(), GNUTLS_KEYID_USE_SHA256, digest.data(), &size) < 0)
        return {};
    const gnutls_datum_t binary{digest.data(), static_cast<unsigned>(size)};
    gnutls_datum_t text{};
    auto pin = takeDatum(gnutls_base64_encode2(&binary, &text), text);
    return pin.value_or(std::string{});
}

std::optional<Certificate> makeCertificate(const std::vector<std::string>& hosts) {
    Key key = makeKey();
    if (!key) return std::nullopt;
    Crt crt = makeSignedCertificate(key.get(), hosts);
    if (!crt) return std::nullopt;

    gnutls_datum_t crtPem{};
    auto certificate = takeDatum(gnutls_x509_crt_export2(crt.get(), GNUTLS_X509_FMT_PEM, &crtPem), crtPem);
    gnutls_datum_t keyPem{};
    auto privateKey = takeDatum(
        gnutls_x509_privkey_export2_pkcs8(key.get(), GNUTLS_X509_FMT_PEM, nullptr, GNUTLS_PKCS_PLAIN, &keyPem), keyPem);
    if (!certificate || !privateKey) return std::nullopt;
    return Certificate{std::move(*certificate), std::move(*privateKey)};
}

}  // namespace tavrine::site
