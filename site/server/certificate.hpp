#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrine::site {

// A certificate and its private key, both PEM.
struct Certificate {
    std::string certificatePem;
    std::string privateKeyPem;
};

// A fresh self-signed server certificate naming every host in its
// subjectAltName, valid from an hour ago for thirty days. Nothing when the
// TLS library cannot make one.
std::optional<Certificate> makeCertificate(const std::vector<std::string>& hosts);

// The Base64 SHA-256 of the certificate's public key (its SubjectPublicKeyInfo),
// the pin browsers take to trust one key, e.g. Chromium's
// --ignore-certificate-errors-spki-list. Empty when the PEM does not parse.
std::string publicKeyPin(const std::string& certificatePem);

}  // namespace tavrine::site
