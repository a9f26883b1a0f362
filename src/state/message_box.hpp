#pragma once
// A message held by pointer, so that a type holding one (the follow-up job) is complete without
// every message type: completing StateMsg is what made each file that names a Job heavy.
#include <memory>

namespace quorvane {

struct StateMsg;

//! Owns one message; copies are deep. Never empty except after a move. Its members are in
//! emit_message.cpp, the one file of the effects that sees every message.
class MessageBox {
public:
    explicit MessageBox(StateMsg msg);
    MessageBox(const MessageBox& other);
    MessageBox(MessageBox&&) noexcept;
    //! Messages are never copied over one another.
    MessageBox& operator=(const MessageBox&) = delete;
    MessageBox& operator=(MessageBox&&) noexcept;
    ~MessageBox();

    StateMsg& operator*() const { return *msg_; }
    StateMsg* operator->() const { return msg_.get(); }

private:
    std::unique_ptr<StateMsg> msg_;
};

}  // namespace quorvane
