-- Renders one of the plugins in a headless Ardour session (Dummy backend)
-- and exports the master bus:
--   ardour7-lua render.lua <selvan|korvid> <plugin URI> <session dir> <export dir>
-- selvan goes on an audio bus with its default controls; korvid on a MIDI
-- track after the "movra test note" processor, which plays A4 each second.
local which, uri, dir, out = arg[1], arg[2], arg[3], arg[4]
local rate = 48000
local seconds = 3

local function fail (text)
  print ("render failed: " .. text)
  io.stdout:flush ()
  os.exit (1)
end

local s = create_session (dir, which, rate)
if not s then fail ("no session") end

local route
if which == "selvan" then
  local routes = s:new_audio_route (1, 2, nil, 1, "selvan", ARDOUR.PresentationInfo.Flag.AudioBus,
                                    ARDOUR.PresentationInfo.max_order)
  route = routes:front ()
else
  local tracks = s:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                   ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true,
                                   ARDOUR.PluginInfo (), nil, nil, 1, "korvid",
                                   ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
                                   true, false)
  route = tracks:front ()
  local note = ARDOUR.LuaAPI.new_luaproc (s, "movra test note")
  if note:isnil () then fail ("the note processor was not found") end
  if route:add_processor_by_index (note, 0, nil, true) ~= 0 then fail ("note processor refused") end
end

local plugin = ARDOUR.LuaAPI.new_plugin (s, uri, ARDOUR.PluginType.LV2, "")
if plugin:isnil () then fail ("plugin not found: " .. uri) end
if route:add_processor_by_index (plugin, -1, nil, true) ~= 0 then fail ("plugin refused: " .. uri) end
local insert = route:nth_plugin (which == "selvan" and 0 or 1)
if insert:isnil () or insert:name () ~= which then fail ("plugin not in the chain") end
print ("loaded " .. uri)

local export = s:simple_export ()
export:set_name (which)
export:set_folder (out)
export:set_range (0, seconds * rate)
if not export:check_outputs () then fail ("nothing to export") end
if not export:run_export () then fail ("export failed") end
print ("exported " .. out .. "/" .. which .. ".wav")
io.stdout:flush ()
close_session ()
