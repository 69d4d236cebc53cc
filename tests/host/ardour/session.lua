-- Session helpers shared by the Ardour step scripts (roundtrip.lua, render.lua), run
-- through ardourN-lua (headless, Dummy backend). Loaded with dofile; returns a table.
--
-- Every step prints one "STEP-RESULT: PASS" or "STEP-RESULT: FAIL" line as its last
-- word (finish()); the shell side treats a missing line as Ardour dying mid-step.

local M = {}

M.lv2Uri = "https://sorvelle.audio/plugins/tessaline"
M.failures = 0

function M.fail(message)
	M.failures = M.failures + 1
	print("FAIL: " .. message)
end

function M.finish()
	print(M.failures == 0 and "STEP-RESULT: PASS" or "STEP-RESULT: FAIL")
end

---------------------------------------------------------------------------------------
-- Files

function M.readFile(path)
	local file = io.open(path, "rb")
	if not file then return nil end
	local text = file:read("a")
	file:close()
	return text
end

-- Replaces a file by writing a sibling and renaming it over the original; every write
-- and the close are checked first. Returns nil and a reason on failure.
function M.replaceFile(path, text)
	local temporary = path .. ".tmp"
	local file, problem = io.open(temporary, "wb")
	if not file then return nil, problem end
	local written, writeProblem = file:write(text)
	local closed, closeProblem = file:close()
	if not written or not closed then
		os.remove(temporary)
		return nil, writeProblem or closeProblem
	end
	return os.rename(temporary, path)
end

---------------------------------------------------------------------------------------
-- Reading the plug-in's state out of a saved session

-- RFC 4648 base64, as Ardour stores a VST3 chunk.
function M.decodeBase64(text)
	local alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
	local lookup = {}
	for i = 1, #alphabet do lookup[alphabet:byte(i)] = i - 1 end
	local out, acc, bits = {}, 0, 0
	for i = 1, #text do
		local v = lookup[text:byte(i)]
		if v then
			acc = ((acc << 6) | v) & 0xffffff
			bits = bits + 6
			if bits >= 8 then
				bits = bits - 8
				out[#out + 1] = string.char((acc >> bits) & 0xff)
			end
		end
	end
	return table.concat(out)
end

-- JUCE's MemoryBlock text form, as its LV2 wrapper stores the state: "<size>.",
-- then six bits per character from its own alphabet, least significant bits first.
function M.decodeJuceBase64(text)
	local size, body = text:match("^(%d+)%.(.*)$")
	if not size then return nil end
	local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
	local lookup = {}
	for i = 1, #alphabet do lookup[alphabet:byte(i)] = i - 1 end
	local out, acc, bits = {}, 0, 0
	for i = 1, #body do
		local v = lookup[body:byte(i)]
		if v then
			acc = acc | (v << bits)
			bits = bits + 6
			while bits >= 8 do
				out[#out + 1] = string.char(acc & 0xff)
				acc = acc >> 8
				bits = bits - 8
			end
		end
	end
	return table.concat(out):sub(1, tonumber(size))
end

-- The Tessaline processor's XML in a session file, and its id.
local function processorXml(sessionText, format)
	local first, id
	for start, procId, tag in sessionText:gmatch('()<Processor id="(%d+)"([^>]*)>') do
		if tag:find('name="Tessaline"', 1, true) and tag:find('type="' .. format .. '"', 1, true) then
			if first then return nil, nil, "the session holds more than one Tessaline" end
			first, id = start, procId
		end
	end
	if not first then return nil, nil, "no Tessaline " .. format .. " processor in the session file" end
	local stop = sessionText:find("</Processor>", first, true)
	if not stop then return nil, nil, "unterminated processor in the session file" end
	return sessionText:sub(first, stop), id
end

-- The plug-in's own state document as the saved snapshot holds it: its attribute
-- table and a note on where it came from (the VST3 chunk in the snapshot file, or the
-- LV2 state file Ardour wrote from the live instance). nil and a reason on failure.
function M.storedState(sessionDir, snapshot, format)
	local sessionFile = sessionDir .. "/" .. snapshot .. ".ardour"
	local sessionText = M.readFile(sessionFile)
	if not sessionText then return nil, "cannot read " .. sessionFile end
	local xml, id, problem = processorXml(sessionText, format)
	if not xml then return nil, problem end

	local document, origin
	if format == "vst3" then
		local chunk = xml:match("<chunk>([^<]*)</chunk>")
		if not chunk then return nil, "no VST3 chunk in the session file" end
		document = M.decodeBase64(chunk)
		origin = "VST3 chunk in " .. snapshot .. ".ardour"
	else
		local stateDir = xml:match('<lv2 [^>]*state%-dir="([^"]+)"')
		if not stateDir then return nil, "no LV2 state folder named in the session file" end
		local ttlPath = sessionDir .. "/plugins/" .. id .. "/" .. stateDir .. "/state.ttl"
		local ttl = M.readFile(ttlPath)
		if not ttl then return nil, "cannot read " .. ttlPath end
		local text = ttl:match('tessaline:StateString>%s*"([^"]*)"')
		if not text then return nil, "no state string in " .. ttlPath end
		document = M.decodeJuceBase64(text)
		if not document then return nil, "state string in " .. ttlPath .. " is not in JUCE's text form" end
		origin = "plugins/" .. id .. "/" .. stateDir .. "/state.ttl"
	end

	local element = document:match("<Tessaline_Preset(.-)/>")
	if not element then return nil, "no Tessaline_Preset element in the stored state (" .. origin .. ")" end
	local attributes = {}
	for key, value in element:gmatch('([%w_]+)="([^"]*)"') do attributes[key] = value end
	return attributes, origin
end

---------------------------------------------------------------------------------------
-- The plug-in in the session

function M.findTessaline()
	local found
	for route in Session:get_routes():iter() do
		local i = 0
		while true do
			local proc = route:nth_plugin(i)
			if proc:isnil() then break end
			if proc:display_name() == "Tessaline" then
				if found then return nil, "more than one Tessaline in the session" end
				found = proc
			end
			i = i + 1
		end
	end
	if not found then return nil, "Ardour lists no Tessaline plug-in (missing or not loadable)" end
	if found:to_plugininsert():isnil() then return nil, "Tessaline is not a plug-in insert (plug-in not found?)" end
	return found
end

-- The control Ardour shows for one of our parameters: by host index for the VST3,
-- by LV2 property name (the parameter ID) for the LV2. Both take normalised values.
function M.controlFor(proc, format, index, lv2Name)
	local automatable = proc:to_automatable()
	if format == "vst3" then
		return automatable:automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index), false)
	end
	local wanted = "property-" .. M.lv2Uri .. ":" .. lv2Name
	for param in automatable:all_automatable_params():iter() do
		local control = automatable:automation_control(param, false)
		if not control:isnil() and control:name() == wanted then return control end
	end
	return nil
end

-- Inserts Tessaline (FORMAT vst3 or lv2) first in the track's chain. The VST3 must be
-- the copy under test in $HOME, not an installed one. Returns the processor, or nil
-- after reporting why.
function M.insertTessaline(track, format)
	local pluginType = format == "lv2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
	local pluginId = format == "lv2" and M.lv2Uri or "Tessaline"
	local info = ARDOUR.LuaAPI.new_plugin_info(pluginId, pluginType)
	if info:isnil() then
		M.fail("Ardour does not list the Tessaline " .. format .. " plug-in")
		return nil
	end
	print("  plug-in: " .. (format == "vst3" and info.path or info.unique_id))
	local home = os.getenv("HOME") or ""
	if format == "vst3" and (home == "" or info.path:sub(1, #home + 1) ~= home .. "/") then
		M.fail("Ardour loads the VST3 from " .. info.path .. ", not from the copy under test in " .. home)
		return nil
	end
	local proc = ARDOUR.LuaAPI.new_plugin(Session, pluginId, pluginType, "")
	if proc:isnil() or track:add_processor_by_index(proc, 0, nil, true) ~= 0 then
		M.fail("could not insert Tessaline " .. format)
		return nil
	end
	ARDOUR.LuaAPI.usleep(300000)
	return proc
end

---------------------------------------------------------------------------------------
-- Sessions

function M.createSession(sessionDir, snapshot, rate)
	if not create_session(sessionDir, snapshot, rate) then
		M.fail("Ardour could not create a session in " .. sessionDir)
		return false
	end
	return true
end

function M.loadSession(sessionDir, snapshot)
	if not load_session(sessionDir, snapshot) then
		M.fail("Ardour could not load the session in " .. sessionDir)
		return false
	end
	return true
end

-- Bounces SAMPLES samples of the Lua DSP generator GENERATOR through the track (the
-- generator is removed again afterwards) and lays the new region at the session's
-- start, without fades. Returns the region, or nil after reporting why.
function M.bounceRegion(track, generator, samples, regionName)
	local proc = ARDOUR.LuaAPI.new_luaproc(Session, generator)
	if proc:isnil() then
		M.fail("Ardour's Lua DSP \"" .. generator .. "\" is missing")
		return nil
	end
	track:add_processor_by_index(proc, 0, nil, true)
	local region = track:bounce_range(0, samples, ARDOUR.InterThreadInfo(), proc, true, regionName)
	track:remove_processor(proc, nil, true)
	if region:isnil() then
		M.fail("could not bounce an audio region")
		return nil
	end
	local audio = region:to_audioregion()
	if not audio:isnil() then
		audio:set_fade_in_active(false)
		audio:set_fade_out_active(false)
	end
	track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
	return region
end

-- A constant tempo in quarter notes per minute from the session's start.
function M.setTempo(bpm)
	local map = Temporal.TempoMap.fetch_writable()
	map:set_tempo(Temporal.Tempo(bpm, bpm, 4), Temporal.timepos_t(0))
	Temporal.TempoMap.update(map)
	local now = Temporal.TempoMap.read():quarters_per_minute_at(Temporal.timepos_t(0))
	if math.abs(now - bpm) > 1.0e-9 then M.fail(string.format("the session tempo is %g BPM, not %g", now, bpm)) end
end

-- Saves the session, under SNAPSHOT when given (the current snapshot stays the one
-- loaded or created), else under its current name.
function M.save(when, snapshot)
	-- save_state returns 0 on success.
	local status = Session:save_state(snapshot or "", false, false, false, false, false)
	if status ~= 0 then M.fail(when .. ": Ardour could not save the session (status " .. tostring(status) .. ")") end
	return status == 0
end

-- Ardour's Lua bindings cannot create the session range, which its export tool
-- renders; it starts when a region is recorded or placed through the editor. The
-- saved snapshot gets it written in, in Ardour's own time format (superclock ticks).
function M.setSessionRange(sessionDir, snapshot, startSample, endSample)
	local path = sessionDir .. "/" .. snapshot .. ".ardour"
	local text = M.readFile(path)
	if not text then
		M.fail("cannot read " .. path)
		return false
	end
	local perSecond = tonumber(text:match('<TempoMap superclocks%-per%-second="(%d+)"'))
	local rate = tonumber(text:match('<Session [^>]*sample%-rate="(%d+)"'))
	if not perSecond or not rate or perSecond % rate ~= 0 then
		M.fail("cannot read the time base of " .. path)
		return false
	end
	local perSample = perSecond // rate
	-- The location takes the next free object id, and the counter moves past it.
	local counter = tonumber(text:match('<Session [^>]*id%-counter="(%d+)"'))
	if not counter then
		M.fail("no object id counter in " .. path)
		return false
	end
	local location = string.format('<Locations>\n    <Location id="%d" name="session" start="a%d" end="a%d"'
	                               .. ' flags="IsSessionRange" locked="0" timestamp="0" cue="0"/>\n  </Locations>',
	                               counter, startSample * perSample, endSample * perSample)
	local replaced, count = text:gsub("<Locations/>", function() return location end, 1)
	if count ~= 1 then
		M.fail(path .. " already has locations; the session range was not added")
		return false
	end
	replaced = replaced:gsub('(<Session [^>]*id%-counter=")%d+"', function(prefix) return prefix .. (counter + 1) .. '"' end, 1)
	local ok, problem = M.replaceFile(path, replaced)
	if not ok then
		M.fail("cannot rewrite " .. path .. ": " .. tostring(problem))
		return false
	end
	return true
end

-- Plays from the start for a moment so that the plug-in processes audio.
function M.playBriefly()
	Session:goto_start(false)
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep(700000)
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep(300000)
end

return M
