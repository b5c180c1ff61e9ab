// The order of frames in a job, which decode --check holds a job to.
#pragma once

#include "job_reader.h"

#include <cstdint>
#include <string>

namespace host::decode {

// Where passthrough bytes (the application's own bytes, unframed) stand in a job: in place of the
// first page's frames after its job text, between pages, and inside a page between its
// display-list frames (the library writes the page's records collected so far before the bytes).
enum class PassthroughPlace { None, BeforePage, InPage };

// The order of frames in a job. Page 1: job text (the job-start commands, then the job-name and
// notification lines as frames of their own), at most one settings block, the page-start text,
// the empty page-data frame, the page's display-list frames and the page-end text. Each further
// page: page-start text, page data, records, page-end text. After a reset of the device state the
// next page starts with job text again. In passthrough mode the application's bytes, unframed,
// take the place of the first page's frames after its job text, and may stand wherever else the
// library writes them (PassthroughPlace).
class JobGrammar {
  public:
    // The frame's type in its turn; empty when it may stand there, else what is wrong.
    std::string Next(std::uint8_t type) {
        switch (state_) {
        case State::Start:
        case State::PageEnded:
        case State::Passthrough:
            if (type == kJobText) {
                state_ = State::JobText;
                ++jobTexts_;
                return "";
            }
            if (type == kPageStart && state_ != State::Start) {
                state_ = State::PageStarted;
                return "";
            }
            if (state_ == State::Passthrough) {
                return "passthrough bytes are followed by a page start (0xF4) or job text (0xF3)";
            }
            return state_ == State::Start ? "a job starts with job text (0xF3)"
                                          : "after a page end comes a page start (0xF4) or job text (0xF3)";
        case State::JobText:
        case State::Settings:
            if (type == kJobText && state_ == State::JobText) {
                return "";
            }
            if (type == kSettings && state_ == State::JobText) {
                state_ = State::Settings;
                return "";
            }
            if (type == kPageStart) {
                state_ = State::PageStarted;
                return "";
            }
            return state_ == State::JobText
                       ? "job text is followed by job text, a settings block or a page start"
                       : "a settings block is followed by a page start";
        case State::PageStarted:
            if (type == kPageDataFrame) {
                state_ = State::InPage;
                ++pages_;
                return "";
            }
            return "a page start is followed by the page-data frame (0xF0)";
        case State::InPage:
        case State::PagePassthrough:
            if (type == kRecordsFrame) {
                state_ = State::InPage;
                return "";
            }
            if (type == kPageEnd && state_ == State::InPage) {
                state_ = State::PageEnded;
                return "";
            }
            return state_ == State::InPage
                       ? "inside a page come display-list frames (0xF5) and the page end (0xF1)"
                       : "passthrough bytes inside a page are followed by a display-list frame (0xF5)";
        }
        return "";
    }
    // Where unframed bytes may stand now; None where they may not.
    PassthroughPlace Place() const {
        switch (state_) {
        case State::PageEnded:
            return PassthroughPlace::BeforePage;
        case State::JobText:
        case State::Settings:
            return pages_ == 0 ? PassthroughPlace::BeforePage : PassthroughPlace::None;
        case State::InPage:
            return PassthroughPlace::InPage;
        case State::Start:
        case State::PageStarted:
        case State::Passthrough:
        case State::PagePassthrough:
            return PassthroughPlace::None;
        }
        return PassthroughPlace::None;
    }
    // Passthrough bytes at the place Place() answered. In place of the first page's frames they
    // are that page.
    void Passthrough() {
        if (state_ == State::InPage) {
            state_ = State::PagePassthrough;
            return;
        }
        if ((state_ == State::JobText || state_ == State::Settings) && pages_ == 0) {
            ++pages_;
        }
        state_ = State::Passthrough;
    }
    // Empty when the job may end here.
    std::string End() const {
        if (state_ == State::PageEnded || state_ == State::Passthrough) {
            return "";
        }
        if (state_ == State::Start) {
            return "no frames";
        }
        return state_ == State::JobText || state_ == State::Settings ? "the job ends before its first page"
                                                                     : "the job ends inside a page";
    }
    int Pages() const { return pages_; }
    int JobTexts() const { return jobTexts_; }

  private:
    enum class State {
        Start,
        JobText,
        Settings,
        PageStarted,
        InPage,
        PageEnded,
        Passthrough,
        PagePassthrough
    };
    State state_ = State::Start;
    int pages_ = 0;
    int jobTexts_ = 0;
};

} // namespace host::decode
