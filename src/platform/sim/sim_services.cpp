/*
 * Simulates the device's notifications, audio session, bundle, URL opener, network session and
 * file system, with fields a test sets to decide what fails. An opener's answer waits in the main
 * queue until that is drained. A network task is answered by the test or by its timeout on the
 * virtual clock, and both ways meet in finish. File calls work on real files, and the temporary
 * directory offered lies in a root made for the instance and removed with it; a wrapper around
 * each write handle adds the failures.
 */
#include "platform/sim/sim_services.hpp"

#include <stdlib.h>

#include <thread>

namespace tavrine::sim {

void SimNotificationCenter::addObserver(const std::string& name, std::function<void(const Notification&)> observer) {
    log_.record("notifications.addObserver " + name);
    observedNames.push_back(name);
    observers_.emplace(name, std::move(observer));
}

void SimNotificationCenter::post(const Notification& notification) {
    auto [begin, end] = observers_.equal_range(notification.name);
    for (auto it = begin; it != end; ++it) it->second(notification);
}

bool SimAudioSession::setCategory(AudioCategory, AudioMode, unsigned options) {
    log_.record("audio.setCategory playback moviePlayback options=" + std::to_string(options));
    // The call is recorded before the refusal is decided, so a refused one shows in the log too.
    return !refuseCategory;
}

bool SimAudioSession::setActive(bool active, unsigned options) {
    log_.record("audio.setActive " + std::to_string(active) + " options=" + std::to_string(options));
    return !refuseActivation;
}

std::optional<JsValue> SimBundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    return it->second;
}

void SimOpener::openURL(const Url& url, const OpenOptions& options, std::function<void(bool)> completion) {
    log_.record("opener.openURL " + std::string(url.text()) + (completion ? " +completion" : ""));
    // Whether there is a completion has to be noted here, before it is moved into the queued step
    // below.
    requests.push_back({std::string(url.text()), options, static_cast<bool>(completion)});
    if (!completion) return;
    // Decided now, not when the queue is drained: a later change to acceptedSchemes does not alter
    // this answer. A URL without a scheme is looked up as an empty one.
    bool accepted = acceptedSchemes.count(url.scheme().value_or("")) > 0;
    queue_.post([completion = std::move(completion), accepted] { completion(accepted); });
}

void SimUrlSession::dataTask(const UrlRequest& request, std::function<void(UrlSessionResult)> completion) {
    log_.record("urlSession.dataTask " + request.method + " " +
                (request.url ? std::string(request.url->text()) : "(none)"));
    auto task = std::make_shared<Task>(Task{request, std::move(completion), false});
    tasks.push_back(task);
    // The timer holds the task weakly, so it does not keep the task alive; once the task is gone
    // the lock fails and the session is not touched.
    std::weak_ptr<Task> weak = task;
    clock_.schedule(Seconds(request.timeoutSeconds), [this, weak] {
        if (auto t = weak.lock())
            finish(t, UrlSessionResult{std::nullopt, 0, LoadError{kNetworkErrorDomain, kTimedOutErrorCode}});
    });
}

void SimUrlSession::finish(const std::shared_ptr<Task>& task, UrlSessionResult result) {
    // The first answer wins. After a test has responded, the timeout still fires when the clock
    // gets there but ends here, and so does a second respond.
    if (task->answered) return;
    task->answered = true;
    // A body beyond the request's limit is never handed over, as a real
    // session stops reading it.
    const auto& limit = task->request.maxBodyBytes;
    // The limit itself is allowed: with a limit of 10, a body of 10 bytes passes and one of 11 is
    // replaced by an error that keeps the status code.
    if (limit && result.body && result.body->size() > *limit)
        result = UrlSessionResult{std::nullopt, result.statusCode,
                                  LoadError{kNetworkErrorDomain, kDataLengthExceedsMaximumErrorCode}};
    auto completion = task->completion;
    // The completion runs on a thread other than the caller's, and the join makes it end before
    // finish returns, which keeps tests deterministic. It must not wait for the calling thread,
    // which is blocked here.
    std::thread([completion, result = std::move(result)]() mutable { completion(std::move(result)); }).join();
}

void SimUrlSession::respond(std::size_t i, UrlSessionResult result) {
    // Tasks are numbered from 0 in the order they were started; an index past the end is ignored.
    if (i < tasks.size()) finish(tasks[i], std::move(result));
}

void SimUrlSession::respondBody(std::size_t i, std::string body, int status) {
    respond(i, UrlSessionResult{std::move(body), status, std::nullopt});
}

namespace {
std::filesystem::path makeRoot() {
    std::string pattern = (systemTemporaryDirectory() / "tavrine-sim-XXXXXX").string();
    // mkdtemp writes the chosen name into pattern itself, which is why pattern is used as the path
    // from here on.
    if (!mkdtemp(pattern.data())) return {};
    std::filesystem::create_directory(std::filesystem::path(pattern) / "tmp");
    return pattern;
}

class FaultyHandle : public FileHandle {
public:
    FaultyHandle(std::unique_ptr<FileHandle> inner, SimFileSystem& files) : inner_(std::move(inner)), files_(files) {}
    bool write(std::span<const std::byte> bytes) override {
        ++files_.writes;
        // The count belongs to the file system, so all its handles share it. With
        // writesBeforeFailure at 2, writes 1 and 2 go through and the third and later ones fail
        // without reaching the file.
        if (files_.writesBeforeFailure && files_.writes > *files_.writesBeforeFailure) return false;
        return inner_->write(bytes);
    }
    bool close() override {
        // The real handle is closed even when a failure is to be reported, so the descriptor is
        // released either way.
        bool closed = inner_->close();
        return closed && !files_.failClose;
    }

private:
    std::unique_ptr<FileHandle> inner_;
    SimFileSystem& files_;
};
}  // namespace

// real_ is built from root_, so root_ must be declared before it in the class.
SimFileSystem::SimFileSystem(CallLog& log) : log_(log), root_(makeRoot()), real_(root_ / "tmp") {}

SimFileSystem::~SimFileSystem() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::optional<std::filesystem::path> SimFileSystem::temporaryDirectory() const {
    if (noTemporaryDirectory) return std::nullopt;
    return real_.temporaryDirectory();
}

bool SimFileSystem::createDirectory(const std::filesystem::path& path, bool withIntermediates) {
    log_.record("files.createDirectory " + path.string());
    // A failure set by the test is checked first, so the disk is left unchanged then.
    return !failCreateDirectory && real_.createDirectory(path, withIntermediates);
}

bool SimFileSystem::createFile(const std::filesystem::path& path) {
    log_.record("files.createFile " + path.string());
    return !failCreateFile && real_.createFile(path);
}

std::unique_ptr<FileHandle> SimFileSystem::openForWriting(const std::filesystem::path& path) {
    log_.record("files.openForWriting " + path.string());
    if (failOpen) return nullptr;
    auto inner = real_.openForWriting(path);
    if (!inner) return nullptr;
    return std::make_unique<FaultyHandle>(std::move(inner), *this);
}

bool SimFileSystem::removeItem(const std::filesystem::path& path) {
    log_.record("files.removeItem " + path.string());
    return !failRemove && real_.removeItem(path);
}

}  // namespace tavrine::sim
