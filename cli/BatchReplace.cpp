#include "BatchReplace.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "jobs/UnreadInputs.h"

namespace vorlane {

namespace {

// For every file, the earlier files it must wait for: the last earlier file that read
// or wrote any path this one reads or writes.
std::vector<std::vector<std::size_t>> orderConstraints(const std::vector<std::string>& inputs) {
    std::vector<std::vector<std::size_t>> after(inputs.size());
    std::unordered_map<std::string, std::size_t> lastToucher;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (const std::string& key : {pathKey(inputs[i]), pathKey(inputs[i] + ".bak.txt")}) {
            const auto found = lastToucher.find(key);
            if (found != lastToucher.end()) {
                after[i].push_back(found->second);
            }
            lastToucher[key] = i;
        }
    }
    return after;
}

}  // namespace

std::vector<FileReplaceResult> runBatchReplace(
    const std::vector<std::string>& inputs, const PairTable& pairs,
    std::optional<Encoding> encoding, int jobs,
    const std::function<void(std::size_t filesDone, std::uint64_t bytesDone)>& progress) {
    const std::vector<std::vector<std::size_t>> after = orderConstraints(inputs);
    std::vector<FileReplaceResult> results(inputs.size());
    std::vector<char> done(inputs.size(), 0);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::size_t filesDone = 0;
    std::uint64_t bytesDone = 0;
    // In list order, the files whose output would replace a later input.
    std::vector<char> overUnread(inputs.size(), 0);
    {
        UnreadInputs unread(inputs);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            unread.read(inputs[i]);
            overUnread[i] = unread.wouldReplace(inputs[i] + ".bak.txt") ? 1 : 0;
        }
    }

    auto work = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= inputs.size()) {
                return;
            }
            // Files are taken in list order and only ever wait for earlier ones, which
            // are already taken: no wait can go round in a circle.
            {
                std::unique_lock lock(mutex);
                finished.wait(lock, [&] {
                    for (std::size_t before : after[i]) {
                        if (!done[before]) {
                            return false;
                        }
                    }
                    return true;
                });
            }
            Text text;
            if (overUnread[i] != 0) {
                results[i].outcome = FileReplaceResult::Outcome::Skipped;
                results[i].problem = UnreadInputs::reason(inputs[i] + ".bak.txt");
            } else {
                results[i] = replaceFile(
                    inputs[i], [&] { return inputs[i] + ".bak.txt"; }, pairs, {}, {}, &text,
                    encoding);
            }
            {
                std::lock_guard lock(mutex);
                done[i] = 1;
                ++filesDone;
                bytesDone += text.size();
                if (progress) {
                    progress(filesDone, bytesDone);
                }
            }
            finished.notify_all();
        }
    };
    const int threads = std::max(1, std::min<int>(jobs, static_cast<int>(inputs.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    return results;
}

}  // namespace vorlane
