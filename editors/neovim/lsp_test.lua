-- End-to-end check of a Neovim recipe (loaded before this file, as the
-- user's init): opens a train run with a mistake, reads back the diagnostics
-- of scenario-tool lsp, edits the buffer into another mistake and reads the
-- update.
--   SB_FILE         the train run (Windows-1252), its line description beside it
--   SB_ATTESO       "code:line" expected on open (line 1-based)
--   SB_RIGA_DA      1-based line to replace in the edit, SB_RIGA_NUOVA its new text
--   SB_ATTESO_DOPO  "code:line" expected after the edit
-- Each check is a test line in TAP, ended by the plan: a TAP harness
-- (prove, in scripts/nvim-test.sh) counts them.
local numero, falliti = 0, 0
local function verifica(ok, cosa)
  numero = numero + 1
  if not ok then falliti = falliti + 1 end
  io.stdout:write((ok and 'ok ' or 'not ok ') .. numero .. ' - ' .. cosa .. '\n')
end

local function codice(d)
  if d.code then return tostring(d.code) end
  local lsp = d.user_data and d.user_data.lsp
  return lsp and lsp.code and tostring(lsp.code) or '?'
end

local function errori(buf)
  local visti = {}
  for _, d in ipairs(vim.diagnostic.get(buf, { severity = vim.diagnostic.severity.ERROR })) do
    table.insert(visti, codice(d) .. ':' .. (d.lnum + 1))
  end
  table.sort(visti)
  return visti
end

local function attende(buf, atteso)
  local ok = vim.wait(10000, function()
    return vim.tbl_contains(errori(buf), atteso)
  end, 20)
  verifica(ok, 'error ' .. atteso .. ' (seen: ' .. table.concat(errori(buf), ' ') .. ')')
end

local file = os.getenv('SB_FILE')
vim.cmd('edit ' .. vim.fn.fnameescape(file))
local buf = vim.api.nvim_get_current_buf()
verifica(vim.bo[buf].fileencoding == 'cp1252', 'the text is read as Windows-1252')
verifica(vim.bo[buf].fileformat == 'dos', 'with CR LF')

local function clienti()
  local get = vim.lsp.get_clients or vim.lsp.get_active_clients
  return get({ bufnr = buf })
end
local avviato = vim.wait(10000, function() return #clienti() > 0 end, 20)
verifica(avviato, 'the recipe starts the server for the buffer')
local client = avviato and clienti()[1].id or nil

attende(buf, os.getenv('SB_ATTESO'))

-- The edit: one line replaced, as typing would.
local n = tonumber(os.getenv('SB_RIGA_DA'))
vim.api.nvim_buf_set_lines(buf, n - 1, n, true, { os.getenv('SB_RIGA_NUOVA') })
attende(buf, os.getenv('SB_ATTESO_DOPO'))
local dopo = errori(buf)
local atteso = os.getenv('SB_ATTESO')
verifica(not vim.tbl_contains(dopo, atteso), 'the mended row has no error any more')

if client then
  vim.lsp.stop_client(client)
  vim.wait(3000, function() return vim.lsp.get_client_by_id(client) == nil end, 20)
end
io.stdout:write('1..' .. numero .. '\n')
vim.cmd((falliti == 0 and 'qall!') or 'cquit 1')
