#pragma once
// Boost.Asio as the event service uses it. Boost 1.74's coroutine header uses std::exchange
// without including <utility>, which newer standard libraries no longer pull in on their own.
#include <utility>

#include <boost/asio.hpp>
