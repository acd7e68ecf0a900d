#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/audio_session.hpp"
#include "platform/bundle.hpp"
#include "platform/files.hpp"
#include "platform/notifications.hpp"
#include "platform/posix/posix_files.hpp"
#include "platform/sim/call_log.hpp"
#include "platform/sim/sim_clock.hpp"
#include "platform/sim/sim_main_queue.hpp"
#include "platform/system_opener.hpp"
#include "platform/url_session.hpp"

namespace tavrine::sim {

class SimNotificationCenter : public NotificationCenter {
public:
    explicit SimNotificationCenter(CallLog& log) : log_(log) {}
    void addObserver(const std::string& name, std::function<void(const Notification&)> observer) override;
    // Delivers a notification to its observers at once (the caller is the main thread).
    void post(const Notification& notification);

    std::vector<std::string> observedNames;

private:
    CallLog& log_;
    std::multimap<std::string, std::function<void(const Notification&)>> observers_;
};

class SimAudioSession : public AudioSession {
public:
    explicit SimAudioSession(CallLog& log) : log_(log) {}
    bool setCategory(AudioCategory category, AudioMode mode, unsigned options) override;
    bool setActive(bool active, unsigned options) override;

    bool refuseCategory = false;
    bool refuseActivation = false;

private:
    CallLog& log_;
};

class SimBundle : public Bundle {
public:
    std::optional<JsValue> objectForInfoDictionaryKey(const std::string& key) const override;
    std::map<std::string, JsValue> info{{"CFBundleVersion", "57"}};
};

// The system opener: accepts addresses whose scheme is in acceptedSchemes and
// reports on the main queue.
class SimOpener : public SystemOpener {
public:
    SimOpener(CallLog& log, SimMainQueue& queue) : log_(log), queue_(queue) {}
    void openURL(const Url& url, const OpenOptions& options, std::function<void(bool)> completion) override;

    struct Request {
        std::string url;
        OpenOptions options;
        bool hasCompletion;
    };
    std::vector<Request> requests;
    std::set<std::string> acceptedSchemes{"https", "http", "tg", "mailto", "tel"};

private:
    CallLog& log_;
    SimMainQueue& queue_;
};

// A URL session whose answers tests supply. Completions run on a thread of
// their own, never the main thread; the request's time-out fires on the
// virtual clock.
class SimUrlSession : public UrlSession {
public:
    SimUrlSession(CallLog& log, SimClock& clock) : log_(log), clock_(clock) {}
    void dataTask(const UrlRequest& request, std::function<void(UrlSessionResult)> completion) override;

    // Answers request i (in the order they were made); later answers are ignored.
    void respond(std::size_t i, UrlSessionResult result);
    void respondBody(std::size_t i, std::string body, int status = 200);

    struct Task {
        UrlRequest request;
        std::function<void(UrlSessionResult)> completion;
        bool answered = false;
    };
    std::vector<std::shared_ptr<Task>> tasks;

private:
    void finish(const std::shared_ptr<Task>& task, UrlSessionResult result);
    CallLog& log_;
    SimClock& clock_;
};

// Real files in a temporary folder of their own, removed with the device, with
// faults a test can switch on.
class SimFileSystem : public FileSystem {
public:
    explicit SimFileSystem(CallLog& log);
    ~SimFileSystem() override;

    std::optional<std::filesystem::path> temporaryDirectory() const override;
    bool createDirectory(const std::filesystem::path& path, bool withIntermediates) override;
    bool createFile(const std::filesystem::path& path) override;
    std::unique_ptr<FileHandle> openForWriting(const std::filesystem::path& path) override;
    bool removeItem(const std::filesystem::path& path) override;

    // The root that holds the temporary directory and any other test folders.
    const std::filesystem::path& root() const { return root_; }

    // No folder for temporary files could be made.
    bool noTemporaryDirectory = false;
    bool failCreateDirectory = false;
    bool failCreateFile = false;
    bool failOpen = false;
    bool failClose = false;
    bool failRemove = false;
    // When set, writes beyond this many (counted over all handles) fail.
    std::optional<std::size_t> writesBeforeFailure;
    std::size_t writes = 0;

private:
    CallLog& log_;
    std::filesystem::path root_;
    PosixFileSystem real_;
};

}  // namespace tavrine::sim
