#pragma once
// The seven dispatchers, one per group of backend modules; the router picks one by module.
#include "net/dispatch/auth/dispatch_auth.hpp"          // auth, email, prefs, typing, presence
#include "net/dispatch/conv/dispatch_conv.hpp"          // messages, conversations
#include "net/dispatch/friends/dispatch_friends.hpp"    // friends
#include "net/dispatch/media/dispatch_media.hpp"        // peer, calls, voice
#include "net/dispatch/misc/dispatch_misc.hpp"          // bots, reports, admin
#include "net/dispatch/profile/dispatch_profile.hpp"    // profile, groupKeys
#include "net/dispatch/servers/dispatch_servers.hpp"    // servers, channels, roles
