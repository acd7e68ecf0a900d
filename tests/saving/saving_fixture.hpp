#pragma once

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/app_fixture.hpp"

namespace tavrine::test {

inline std::string base64(std::string_view bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                 reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// SHA-256, fed piece by piece.
class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(context_, EVP_sha256(), nullptr); }
    ~Sha256() { EVP_MD_CTX_free(context_); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::string_view bytes) { EVP_DigestUpdate(context_, bytes.data(), bytes.size()); }
    std::string hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(context_, digest, &length);
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        for (unsigned int i = 0; i < length; ++i) {
            text += kDigits[digest[i] >> 4];
            text += kDigits[digest[i] & 0xF];
        }
        return text;
    }

private:
    EVP_MD_CTX* context_;
};

inline std::string sha256(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.hex();
}

inline std::string sha256OfFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    Sha256 hash;
    std::vector<char> block(1 << 20);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
        hash.update({block.data(), static_cast<std::size_t>(in.gcount())});
    return hash.hex();
}

inline std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The app launched, with the page's side of the save protocol and a look at
// what the user and the file system see.
class SavingFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
    }

    void start(const std::string& id, const std::string& name) {
        post({{"t", "saveStart"}, {"id", id}, {"name", name}, {"mime", ""}});
    }
    void chunk(const std::string& id, const std::string& data) { post({{"t", "chunk"}, {"id", id}, {"data", data}}); }
    void end(const std::string& id, bool ok) { post({{"t", "saveEnd"}, {"id", id}, {"ok", ok}}); }

    std::filesystem::path tmp() const { return device.files->temporaryDirectory().value(); }
    std::filesystem::path fileOf(const std::string& id) const { return controller->saves.at(id)->url; }
    // The file the export picker offers, when it shows.
    std::filesystem::path offered() const {
        auto& picker = device.presenter->picker;
        return picker && picker->urls.size() == 1 ? picker->urls.front() : std::filesystem::path();
    }
    std::filesystem::path pickInto() {
        auto folder = device.files->root() / "picked";
        std::filesystem::create_directories(folder);
        device.presenter->pickExport(folder);
        return folder;
    }

    // The messages of the toasts on screen, once the main queue has run.
    std::vector<std::string> toasts() {
        device.queue->drain();
        std::vector<std::string> texts;
        for (auto& label : device.rootView->visibleLabels()) {
            const std::string& text = label->style.text;
            texts.push_back(text.size() >= 4 ? text.substr(2, text.size() - 4) : text);
        }
        return texts;
    }

    std::string lastToast() {
        auto texts = toasts();
        return texts.empty() ? std::string() : texts.back();
    }

    std::vector<std::string> failureCallbacks() const {
        std::vector<std::string> scripts;
        for (auto& script : device.engine->webView->evaluated)
            if (script.find("__animeSaveFailed") != std::string::npos) scripts.push_back(script);
        return scripts;
    }

    // Everything under the device's file root (the temporary directory's
    // parent included), as paths relative to that root.
    std::set<std::filesystem::path> everything() const {
        std::set<std::filesystem::path> entries;
        for (auto& entry : std::filesystem::recursive_directory_iterator(device.files->root()))
            entries.insert(entry.path().lexically_relative(device.files->root()));
        return entries;
    }
};

}  // namespace tavrine::test
