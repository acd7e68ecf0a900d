#include "server/certificate.hpp"

#include <glib.h>
#include <gnutls/abstract.h>
#include <gnutls/crypto.h>
#include <gnutls/x509.h>
#include <gtest/gtest.h>

#include <ctime>

namespace tavrine::site {
namespace {

class ParsedCertificate {
public:
    explicit ParsedCertificate(const std::string& pem) {
        gnutls_x509_crt_init(&crt_);
        const gnutls_datum_t datum{reinterpret_cast<unsigned char*>(const_cast<char*>(pem.data())),
                                   static_cast<unsigned>(pem.size())};
        parsed_ = gnutls_x509_crt_import(crt_, &datum, GNUTLS_X509_FMT_PEM) >= 0;
    }
    ~ParsedCertificate() { gnutls_x509_crt_deinit(crt_); }
    ParsedCertificate(const ParsedCertificate&) = delete;
    ParsedCertificate& operator=(const ParsedCertificate&) = delete;

    bool parsed() const { return parsed_; }
    gnutls_x509_crt_t get() const { return crt_; }

private:
    gnutls_x509_crt_t crt_ = nullptr;
    bool parsed_ = false;
};

TEST(CertificateTest, NamesEveryServedHostAndNoOther) {
    const auto made = makeCertificate({"app.tavrine.example", "media.tavrine.example"});
    ASSERT_TRUE(made);
    const ParsedCertificate crt(made->certificatePem);
    ASSERT_TRUE(crt.parsed());
    EXPECT_TRUE(gnutls_x509_crt_check_hostname(crt.get(), "app.tavrine.example"));
    EXPECT_TRUE(gnutls_x509_crt_check_hostname(crt.get(), "media.tavrine.example"));
    EXPECT_FALSE(gnutls_x509_crt_check_hostname(crt.get(), "offline.tavrine.example"));
    EXPECT_FALSE(gnutls_x509_crt_check_hostname(crt.get(), "tavrine.example"));
}

TEST(CertificateTest, IsAValidSelfSignedEndEntityThatCannotIssueOthers) {
    const auto made = makeCertificate({"app.tavrine.example"});
    ASSERT_TRUE(made);
    const ParsedCertificate crt(made->certificatePem);
    ASSERT_TRUE(crt.parsed());
    unsigned isCa = 1;
    int pathLength = 0;
    EXPECT_EQ(gnutls_x509_crt_get_basic_constraints(crt.get(), nullptr, &isCa, &pathLength), 0);
    EXPECT_EQ(isCa, 0u);
    unsigned verification = ~0u;
    gnutls_x509_crt_t anchor = crt.get();
    EXPECT_EQ(gnutls_x509_crt_verify(crt.get(), &anchor, 1, 0, &verification), 0);
    EXPECT_EQ(verification, 0u) << "signature or validity period is wrong";
    const time_t now = std::time(nullptr);
    EXPECT_LT(gnutls_x509_crt_get_activation_time(crt.get()), now);
    EXPECT_GT(gnutls_x509_crt_get_expiration_time(crt.get()), now + 24 * 60 * 60);
    EXPECT_NE(made->privateKeyPem.find("-----BEGIN PRIVATE KEY-----"), std::string::npos);
}

TEST(CertificateTest, EveryStartMakesANewKey) {
    const auto first = makeCertificate({"app.tavrine.example"});
    const auto second = makeCertificate({"app.tavrine.example"});
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->privateKeyPem, second->privateKeyPem);
    EXPECT_NE(first->certificatePem, second->certificatePem);
}

// The pin is checked against the hash of the exported public key, the form
// browsers compute it from.
TEST(CertificateTest, PublicKeyPinIsTheHashOfTheSubjectPublicKeyInfo) {
    const auto made = makeCertificate({"app.tavrine.example"});
    ASSERT_TRUE(made);
    const ParsedCertificate crt(made->certificatePem);
    ASSERT_TRUE(crt.parsed());
    gnutls_pubkey_t key = nullptr;
    gnutls_pubkey_init(&key);
    ASSERT_EQ(gnutls_pubkey_import_x509(key, crt.get(), 0), 0);
    gnutls_datum_t spki{};
    ASSERT_EQ(gnutls_pubkey_export2(key, GNUTLS_X509_FMT_DER, &spki), 0);
    unsigned char digest[32];
    ASSERT_EQ(gnutls_hash_fast(GNUTLS_DIG_SHA256, spki.data, spki.size, digest), 0);
    gchar* expected = g_base64_encode(digest, sizeof digest);
    EXPECT_EQ(publicKeyPin(made->certificatePem), expected);
    g_free(expected);
    gnutls_free(spki.data);
    gnutls_pubkey_deinit(key);
    EXPECT_EQ(publicKeyPin("not a certificate"), "");
}

}  // namespace
}  // namespace tavrine::site
