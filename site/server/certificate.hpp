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

}  // namespace tavrine::site
