// Usage reports sent to the studio's analytics server with libcurl on a thread of their own: the loop hands a
// request over and hears how it went through its inbox, never waiting on the network (nor on loading libcurl,
// which the worker does before its first request).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "desktop/unsent_reports_file.h"
#include "frontend/collector_analytics.h"
#include "frontend/loop_queue.h"

namespace pictolock::desktop {

struct CurlLibrary;

// How long one request may take.
struct CollectorLimits {
    std::chrono::milliseconds connect{std::chrono::seconds(10)};
    std::chrono::milliseconds whole{std::chrono::seconds(30)};  // connecting, sending and the answer
};

class CollectorSender final : public frontend::ReportSender {
public:
    // `url` is the server's tracking endpoint as the settings give it (https://.../matomo.php).
    CollectorSender(std::string url, frontend::LoopQueue& loop, UnsentReportsFile& file,
                    CollectorLimits limits = {});
    ~CollectorSender() override;  // a request on its way is abandoned at once; its reports stay kept
    CollectorSender(const CollectorSender&) = delete;
    CollectorSender& operator=(const CollectorSender&) = delete;

    void send(std::string body, std::function<void(Outcome)> done) override;
    void keep(std::string text) override { file_.keep(std::move(text)); }

    // On the way out, on the loop's thread: a request on its way has up to `grace` to be answered, and its
    // answer is told now rather than through the inbox the loop no longer reads.
    void settle(std::chrono::milliseconds grace);

    struct Answer;

private:
    void work();
    Outcome post(const std::string& body);  // on the worker
    void noteRefusal(const std::string& why);

    std::string url_;
    frontend::LoopQueue& loop_;
    UnsentReportsFile& file_;
    CollectorLimits limits_;
    // libcurl once the worker has loaded it, and the worker's CURLM, which any thread may wake: both set
    // under `mutex_`.
    const CurlLibrary* curl_ = nullptr;
    void* multi_ = nullptr;
    bool refusalNoted_ = false;

    // The answer of the request on its way and who hears it: shared with what is posted to the loop, which
    // may outlive the sender.
    std::shared_ptr<Answer> answer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> job_;
    bool busy_ = false;  // a request has been handed over and not yet answered
    std::atomic<bool> stopping_{false};
    std::thread worker_;  // last, so it starts after everything it uses
};

}  // namespace pictolock::desktop
