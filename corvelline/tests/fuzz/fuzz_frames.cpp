// Wire frames and fragments: the input is a byte stream of wire frames read from a pipe; every
// frame body goes to one reassembler as a decrypted fragment would. Nothing may crash, and the
// reassembler never holds more bytes than the total its message announced.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdlib>

#include "tessaloy/framing.hpp"
#include "tessaloy/transport/pipe.hpp"

namespace {

tessaloy::Task<void> feed(tessaloy::ByteView input) {
  using namespace tessaloy;
  auto [writer, reader] = make_pipe(co_await asio::this_coro::executor, input.size() + 1);
  co_await writer->write_some(asio::buffer(input.data(), input.size()));
  writer->close();
  Reassembler state;
  for (;;) {
    auto frame = co_await read_wire_frame(*reader, 65535);
    if (!frame) break;
    auto out = reassemble_fragment(state, *frame);
    // In-order fragments are joined as they come; the rest wait in their slots.
    std::uint64_t held = state.joined.size();
    for (const auto& s : state.slots) held += s ? s->size() : 0;
    if (held > state.expected_total || held != state.received_bytes) std::abort();
    if (out && *out && frame->size() >= FRAGMENT_HEADER && (*frame)[0] == FRAGMENT_MAGIC &&
        (*out)->size() != get_be<std::uint32_t>(frame->data() + 14) && state.current)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  boost::asio::io_context io;
  boost::asio::co_spawn(io, feed(tessaloy::ByteView(data, size)), boost::asio::detached);
  io.run();
  return 0;
}
