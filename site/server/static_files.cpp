/*
 * Answers a request from a host's folder: the method is checked, the path resolved to a file, and
 * the whole file read into memory and handed to libsoup with its type.
 */
#include "server/static_files.hpp"

#include <string>

#include "server/answer.hpp"
#include "server/content_type.hpp"
#include "server/served_file.hpp"

namespace tavrine::site {
namespace {

constexpr std::string_view kNotFound =
    "<!doctype html><meta charset=utf-8><title>404</title><p>Страница не найдена</p>";

}  // namespace

void answerStaticFile(SoupServerMessage* message, const std::filesystem::path& root, std::string_view path) {
    const std::string_view method = soup_server_message_get_method(message);
    if (method != SOUP_METHOD_GET && method != SOUP_METHOD_HEAD) {
        answer(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "text/plain", "");
        return;
    }
    const auto file = servedFile(root, path);
    gchar* contents = nullptr;
    gsize length = 0;
    // A file that cannot be read gets the same 404 as a missing one. No buffer is allocated on
    // failure, so this return has nothing to free.
    if (!file || !g_file_get_contents(file->c_str(), &contents, &length, nullptr)) {
        answer(message, SOUP_STATUS_NOT_FOUND, "text/html; charset=utf-8", kNotFound);
        return;
    }
    // Taken relative to root because contentTypeFor recognises the manifest by its path below the
    // folder.
    const std::string type(contentTypeFor(file->lexically_relative(root)));
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    // SOUP_MEMORY_TAKE hands the buffer to libsoup, which frees it.
    soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_TAKE, contents, length);
    // Edits to the demo show on the next load, and the update check always
    // reads the manifest as it is now.
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control", "no-cache");
}

}  // namespace tavrine::site
