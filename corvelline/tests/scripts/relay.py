#!/usr/bin/python3
"""An independent relay for the transport's tests, built on python3-websockets.

Pairs the two clients of one room path "/v1/room/<room>?token=<token>", greets the first with a
waiting line, announces the peer to both, and forwards binary messages of at most 64 KiB between
them. A wrong token for a room gets an error line. Prints "PORT n" once listening on 127.0.0.1.
"""
import asyncio
import sys
import urllib.parse

import websockets

rooms = {}


async def handler(ws, path):
    url = urllib.parse.urlsplit(path)
    parts = url.path.split("/")
    token = urllib.parse.parse_qs(url.query).get("token", [""])[0]
    if len(parts) != 4 or parts[1] != "v1" or parts[2] != "room" or not parts[3] or not token:
        await ws.send("error: bad room path")
        await ws.close(code=4404, reason="no such room")
        return
    room = rooms.setdefault(parts[3], {"token": token, "clients": [], "joined": asyncio.Event()})
    if room["token"] != token:
        await ws.send("\u274c error: wrong token")
        await ws.close(code=4403, reason="wrong token")
        return
    if len(room["clients"]) >= 2:
        await ws.send("\u274c room full")
        await ws.close()
        return
    room["clients"].append(ws)
    if len(room["clients"]) == 1:
        await ws.send("\u23f3 waiting for peer")
        await room["joined"].wait()
    else:
        room["joined"].set()
        for c in room["clients"]:
            await c.send("\u2705 peer joined")
    other = [c for c in room["clients"] if c is not ws][0]
    try:
        async for message in ws:
            await other.send(message)
    except websockets.ConnectionClosed:
        pass
    finally:
        await other.close()
        rooms.pop(parts[3], None)


async def main():
    async with websockets.serve(handler, "127.0.0.1", 0, max_size=65536) as server:
        port = server.sockets[0].getsockname()[1]
        print("PORT %d" % port, flush=True)
        await asyncio.Future()


if __name__ == "__main__":
    sys.exit(asyncio.run(main()))
