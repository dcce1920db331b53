#include "BatchReplace.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "batch/UnreadInputs.h"

namespace vorlane {

namespace {

// For every file, the earlier files it must wait for: the last earlier file that read
// or wrote any path this one reads or writes.
std::vector<std::vector<std::size_t>> orderConstraints(const std::vector<std::string>& inputKeys,
                                                       const std::vector<std::string>& outputKeys) {
    std::vector<std::vector<std::size_t>> after(inputKeys.size());
    std::unordered_map<std::string, std::size_t> lastToucher;
    for (std::size_t i = 0; i < inputKeys.size(); ++i) {
        for (const std::string* key : {&inputKeys[i], &outputKeys[i]}) {
            const auto found = lastToucher.find(*key);
            if (found != lastToucher.end() && found->second != i) {  // in place: itself
                after[i].push_back(found->second);
            }
            lastToucher[*key] = i;
        }
    }
    return after;
}

}  // namespace

void runBatch(
    const std::vector<std::string>& inputs,
    const std::function<std::string(const std::string& input)>& outputOf, int jobs,
    const std::function<FileReplaceResult(std::size_t index, const std::string& output)>& runOne,
    const std::function<void(std::size_t filesDone, std::uint64_t bytesDone)>& progress,
    const std::function<void(std::size_t index, const FileReplaceResult& result)>& done) {
    // Each path's key once: a key asks the file system about every part of the path.
    std::vector<std::vector<std::size_t>> after;
    // In list order, the files whose output would replace a later input.
    std::vector<char> overUnread(inputs.size(), 0);
    {
        std::vector<std::string> inputKeys(inputs.size());
        std::vector<std::string> outputKeys(inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            inputKeys[i] = pathKey(inputs[i]);
            outputKeys[i] = pathKey(outputOf(inputs[i]));
        }
        after = orderConstraints(inputKeys, outputKeys);
        UnreadInputs unread(inputs, inputKeys);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            unread.readKey(inputKeys[i]);
            overUnread[i] = unread.wouldReplaceKey(outputKeys[i]) ? 1 : 0;
        }
    }

    std::vector<char> finishedFiles(inputs.size(), 0);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<std::size_t> next{0};
    std::size_t filesDone = 0;
    std::uint64_t bytesDone = 0;
    std::map<std::size_t, FileReplaceResult> waiting;  // ended before an earlier file
    std::size_t nextInOrder = 0;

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
                    return std::all_of(after[i].begin(), after[i].end(),
                                       [&](std::size_t before) { return finishedFiles[before]; });
                });
            }
            FileReplaceResult result;
            const std::string output = outputOf(inputs[i]);
            if (overUnread[i] != 0) {
                result.outputPath = output;
                result.fail(FileProblem::of(FileProblem::Kind::WouldReplace, inputs[i], output));
            } else {
                result = runOne(i, output);
            }
            {
                std::lock_guard lock(mutex);
                finishedFiles[i] = 1;
                ++filesDone;
                bytesDone += result.inputBytes;
                if (progress) {
                    progress(filesDone, bytesDone);
                }
                waiting.emplace(i, std::move(result));
                for (auto first = waiting.begin();
                     first != waiting.end() && first->first == nextInOrder;
                     first = waiting.erase(first), ++nextInOrder) {
                    if (done) {
                        done(first->first, first->second);
                    }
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
}

}  // namespace vorlane
