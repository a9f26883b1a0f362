# Precompiled headers: the third-party and standard headers that most files of a layer parse,
# compiled once per group instead of in every file. Only headers from outside the project go in,
# so editing our own headers never rebuilds them; a file still includes what it uses.
# They serve the test code of the test build, which CI makes from nothing; the program's own code
# and the optimised builds go without, so that their warnings stay those of g++ alone and the
# program compiles alike in the test and the release build (docs/toolchain.md, "Precompiled
# headers").
if(CMAKE_BUILD_TYPE STREQUAL "Check")
  set(quorvane_pch_default ON)
else()
  set(quorvane_pch_default OFF)
endif()
option(QUORVANE_PRECOMPILED_HEADERS "Precompile the common headers" ${quorvane_pch_default})

# Gives `target` the headers of `list` (a variable name) precompiled, when they are in use.
function(quorvane_precompile target list)
  if(QUORVANE_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${${list}})
  endif()
endfunction()

# Lets `target` take the headers that `host` precompiled.
function(quorvane_precompiled_from target host)
  if(QUORVANE_PRECOMPILED_HEADERS)
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${host})
  endif()
endfunction()

# The standard library as the asynchronous layers and the tests use it.
set(QUORVANE_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstring> <deque> <expected>
  <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <span> <string>
  <string_view> <thread> <unordered_map> <utility> <variant> <vector>)

# The network, runtime and task layers: Asio's coroutines, its TLS, Beast and the JSON library.
set(QUORVANE_PCH_ASYNC ${QUORVANE_PCH_STD}
  <nlohmann/json.hpp>
  <boost/asio/any_io_executor.hpp> <boost/asio/awaitable.hpp> <boost/asio/co_spawn.hpp>
  <boost/asio/io_context.hpp> <boost/asio/post.hpp> <boost/asio/steady_timer.hpp>
  <boost/asio/strand.hpp> <boost/asio/use_awaitable.hpp> <boost/asio/as_tuple.hpp>
  <boost/asio/experimental/awaitable_operators.hpp> <boost/asio/ip/tcp.hpp> <boost/asio/ssl.hpp>
  <boost/beast/core.hpp> <boost/beast/http.hpp> <boost/beast/websocket.hpp>)

# The window's C++: the Qt modules the bridge, the models and the compiled QML include.
set(QUORVANE_PCH_QT ${QUORVANE_PCH_STD}
  <QtCore/QObject> <QtCore/QString> <QtCore/QVariant> <QtCore/QUrl> <QtCore/QHash>
  <QtCore/QAbstractListModel> <QtGui/QImage> <QtGui/QColor> <QtQml/qqmlprivate.h>
  <QtQml/QJSEngine> <QtQml/QJSValue> <QtQml/QQmlEngine> <QtQuick/QQuickItem>)

# The test programs: the asynchronous layers' headers and GoogleTest.
set(QUORVANE_PCH_TESTS ${QUORVANE_PCH_ASYNC} <gtest/gtest.h>)
set(QUORVANE_PCH_QT_TESTS ${QUORVANE_PCH_TESTS} ${QUORVANE_PCH_QT})
