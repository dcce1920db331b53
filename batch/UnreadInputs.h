#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// The listed inputs of a run that it has not read yet. An output must never replace one
// of them: a.txt's output a.txt.bak.txt would otherwise overwrite a listed a.txt.bak.txt
// before it is read. Only files that existed when the run started count; an output made
// by the run itself may still be read later as an input. Paths are compared as files
// ("./a.txt", "a.txt" and a link to it are one).
namespace vorlane {

// Where a run puts the output of an input: beside it, as its path + ".bak.txt".
inline std::string outputBeside(const std::string& input) {
    return input + ".bak.txt";
}

// One name for every spelling of a path.
std::string pathKey(const std::string& path);

class UnreadInputs {
  public:
    explicit UnreadInputs(const std::vector<std::string>& inputs);
    // The same with every input's pathKey already made (`keys[i]` for `inputs[i]`).
    UnreadInputs(const std::vector<std::string>& inputs, const std::vector<std::string>& keys);

    // The input at this path has been read (or skipped).
    void read(const std::string& input) { readKey(pathKey(input)); }
    void readKey(const std::string& key);
    // True when writing `output` would replace an input not read yet.
    bool wouldReplace(const std::string& output) const {
        return !unread_.empty() && wouldReplaceKey(pathKey(output));
    }
    bool wouldReplaceKey(const std::string& key) const { return unread_.count(key) != 0; }
    // The message for such an output (Chinese).
    static std::string reason(const std::string& output);

  private:
    std::unordered_map<std::string, int> unread_;  // path key -> entries not read yet
};

}  // namespace vorlane
