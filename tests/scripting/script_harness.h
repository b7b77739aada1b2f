// Runs REXX scripts through the real runner and host: the runner's calls are queued as the
// program's event loop would queue them and answered on the test's thread, where the test also
// feeds game text.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_host.h"

namespace morva::test {

// Every request the host makes of the user interface is recorded in a public field, and the
// answers to dialogs come from fields the test sets beforehand, so a test can play the player's
// part.
class RecordingSide : public ScriptSide {
public:
    // Text the script says lands here with the line ends the host adds, for example "after\r\n";
    // the screen field is not changed by it.
    void Write(const std::string& bytes) override { shown += bytes; }
    void ClearScreen() override { screen.clear(); }
    // Tests that read the screen set this field directly; only ClearScreen changes it.
    std::string ScreenText() const override { return screen; }
    int Columns() const override { return columns; }
    void KeyPress(const std::string& c) override { sent += c; }
    // A cancel answers nullopt; otherwise the answer is inputAnswer, or the dialog's default when
    // inputAnswer is empty.
    std::optional<std::string> InputBox(const std::string& prompt, const std::string&, const std::string& def,
                                        bool) override {
        prompts.push_back(prompt);
        if (cancel) return std::nullopt;
        return inputAnswer.empty() ? def : inputAnswer;
    }
    // Only YesNo boxes use the yes field, and every other style answers true; with yes false, a
    // style-2 box shows in a test as ##NO##.
    bool MessageBox(const std::string& text, const std::string&, BoxStyle style) override {
        boxes.push_back(text);
        return style == BoxStyle::YesNo ? yes : true;
    }
    void Notify(const std::string& text) override { notes.push_back(text); }
    // The answer is given at once through the callback: -1 on cancel, else requestPick, or 0 when
    // requestPick is past the last choice; with no choices, no answer is given.
    void Request(const std::string& title, const std::vector<std::string>& choices,
                 std::function<void(int)> chosen) override {
        requests.push_back(title);
        lastChoices = choices;
        if (cancel) chosen(-1);
        else if (!choices.empty()) chosen(static_cast<int>(requestPick < choices.size() ? requestPick : 0));
    }
    void PostMessage(const std::string& text) override { messages += text; }
    void Attention(const std::string& text) override { attention.push_back(text); }
    void ScriptEnded(int32_t code) override {
        ended = true;
        endCode = code;
    }
    std::pair<int, int> Cursor() const override { return cursor; }
    bool Online() const override { return online; }
    // The name is fixed, but once Disconnect sets online false the host is expected to answer
    // offline queries without it.
    std::string ConnectedTo() const override { return "game.example.net"; }
    void Disconnect() override {
        online = false;
        ++disconnects;
    }

    std::string shown, sent, messages, screen;
    int columns = 80;
    std::vector<std::string> prompts, boxes, notes, requests, attention;
    std::string inputAnswer;
    bool yes = true;
    std::size_t requestPick = 0;
    std::vector<std::string> lastChoices;
    bool cancel = false;  // the player cancels input boxes and requests
    std::pair<int, int> cursor{0, 0};
    bool online = true;
    int disconnects = 0;
    bool ended = false;
    // It stays -1 until ScriptEnded is called, so a test can tell that no end has been reported
    // yet.
    int32_t endCode = -1;
};

// The user-interface thread's queue.
class UiQueue {
public:
    // Work is queued under the lock and Pump is woken. The lambda holds this, so the queue must
    // outlive whoever holds the poster; ScriptTest declares the queue before the host so the host
    // is destroyed first.
    ScriptHost::Poster Poster() {
        return [this](std::function<void()> f) {
            {
                std::lock_guard lock(m_);
                q_.push_back(std::move(f));
            }
            cv_.notify_all();
        };
    }
    // Runs queued work until done() holds; false on timeout.
    bool Pump(const std::function<bool()>& done, int timeoutMs = 10000) {
        // The deadline is set once, so timeoutMs bounds the whole pump and not each wait for work.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            std::function<void()> f;
            {
                std::unique_lock lock(m_);
                // At the deadline the result is done() once more, so a condition met without any
                // queued work still counts as success.
                if (!cv_.wait_until(lock, until, [&] { return !q_.empty(); })) return done();
                // The work is taken out under the lock but run after the lock is released, so it
                // can post more work without deadlocking.
                f = std::move(q_.front());
                q_.pop_front();
            }
            f();
        }
        return true;
    }
    // Runs the first queued call, if there is one.
    void RunOne() {
        std::function<void()> f;
        {
            std::lock_guard lock(m_);
            // Returns at once when the queue is empty; it never waits.
            if (q_.empty()) return;
            f = std::move(q_.front());
            q_.pop_front();
        }
        f();
    }
    // Runs what is queued now, and what arrives within ms.
    void Settle(int ms = 100) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The only condition is the deadline, so this always waits the full ms (Settle(200) takes
        // about 200 ms even with an empty queue), running whatever is posted meanwhile.
        Pump([&] { return std::chrono::steady_clock::now() >= until; }, ms);
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> q_;
};

inline std::string WriteScript(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path p = folder / name;
    // Binary mode keeps each "\n" exactly as the test wrote it.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

}  // namespace morva::test
