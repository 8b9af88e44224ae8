// The collector's worker: one bulk request at a time through libcurl's multi interface, whose wait the
// sender's end interrupts, so that quitting never waits on a slow or silent server. libcurl is loaded for
// the first request; without it every request fails, and the reports stay kept.
#include "desktop/collector_sender.h"

#include <cstdio>
#include <mutex>

#include "desktop/curl_library.h"
#include "desktop/plain_file.h"

namespace pictolock::desktop {

struct CollectorSender::Answer {
    std::mutex mutex;
    std::optional<Outcome> outcome;
    std::function<void(Outcome)> done;

    // On the loop's thread: tells the answer, when there is one, to whoever waits for it, once.
    void tell() {
        std::function<void(Outcome)> hear;
        Outcome heard{};
        {
            std::lock_guard lock(mutex);
            if (!outcome || !done) return;
            heard = *outcome;
            hear = std::move(done);
            done = nullptr;
            outcome.reset();
        }
        hear(heard);
    }
};

namespace {

CURLM* multiOf(void* handle) {
    return static_cast<CURLM*>(handle);
}

// The answer's body says how many reports the server took; the game needs no more than its status.
std::size_t ignoreBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

}  // namespace

CollectorSender::CollectorSender(std::string url, frontend::LoopQueue& loop, UnsentReportsFile& file,
                                 CollectorLimits limits)
    : url_(std::move(url)), loop_(loop), file_(file), limits_(limits), answer_(std::make_shared<Answer>()) {
    worker_ = std::thread([this] { work(); });
}

CollectorSender::~CollectorSender() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (multi_) curl_->multiWakeup(multiOf(multi_));
    }
    changed_.notify_all();
    worker_.join();
    if (multi_) curl_->multiCleanup(multiOf(multi_));
}

void CollectorSender::send(std::string body, std::function<void(Outcome)> done) {
    {
        std::lock_guard lock(answer_->mutex);
        answer_->outcome.reset();
        answer_->done = std::move(done);
    }
    {
        std::lock_guard lock(mutex_);
        job_ = std::move(body);
        busy_ = true;
    }
    changed_.notify_all();
}

void CollectorSender::settle(std::chrono::milliseconds grace) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, grace, [this] { return !busy_; });
    }
    answer_->tell();
}

void CollectorSender::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || job_.has_value(); });
        if (stopping_) return;  // a request not yet begun stays with the kept reports
        const std::string body = std::move(*job_);
        job_.reset();
        lock.unlock();

        const Outcome outcome = post(body);
        if (stopping_) return;  // abandoned on the way: no answer, and the reports stay kept
        {
            std::lock_guard answerLock(answer_->mutex);
            answer_->outcome = outcome;
        }
        loop_.post([answer = answer_] { answer->tell(); });

        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

CollectorSender::Outcome CollectorSender::post(const std::string& body) {
    const CurlLibrary* curl = loadedCurl();
    if (!curl) return Outcome::failed;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return Outcome::failed;
        curl_ = curl;
        if (!multi_) multi_ = curl->multiInit();
        if (!multi_) return Outcome::failed;
    }
    CURL* easy = curl->easyInit();
    if (!easy) return Outcome::failed;
    // JSON, and no "Expect: 100-continue": the body goes with the request, without a second's wait for a
    // server that never says continue.
    curl_slist* headers = curl->slistAppend(nullptr, "Content-Type: application/json");
    headers = curl->slistAppend(headers, "Expect:");
    curl->easySetopt(easy, CURLOPT_URL, url_.c_str());
    curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(easy, CURLOPT_HTTPHEADER, headers);
    // Only the game and its version: nothing of the player's system.
    curl->easySetopt(easy, CURLOPT_USERAGENT, "Pictolock/" PICTOLOCK_VERSION);
    curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl->easySetopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
    curl->easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.whole.count()));
    curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, ignoreBody);

    CURLM* multi = multiOf(multi_);
    curl->multiAddHandle(multi, easy);
    CURLcode result = CURLE_OK;
    for (int running = 1; running > 0 && !stopping_;) {
        if (curl->multiPerform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running > 0) curl->multiPoll(multi, nullptr, 0, 1000, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl->multiInfoRead(multi, &left)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    long status = 0;
    curl->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl->multiRemoveHandle(multi, easy);
    curl->easyCleanup(easy);
    curl->slistFreeAll(headers);

    if (result != CURLE_OK || stopping_) return Outcome::failed;
    if (status >= 200 && status < 300) return Outcome::delivered;
    // Too busy, or a passing fault of the server's: the same reports are welcome later.
    if (status == 408 || status == 429 || status >= 500) return Outcome::failed;
    noteRefusal("HTTP " + std::to_string(status));
    return Outcome::refused;
}

void CollectorSender::noteRefusal(const std::string& why) {
    if (refusalNoted_) return;
    refusalNoted_ = true;
    std::fprintf(stderr,
                 "pictolock: the analytics server at %s refused usage reports (%s); they are dropped\n",
                 printable(url_).c_str(), why.c_str());
}

}  // namespace pictolock::desktop
