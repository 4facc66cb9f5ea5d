-- Scenario texts in Neovim 0.7 and later: Windows-1252 with CR LF, and scenario-tool lsp.
vim.opt.fileencodings = 'ucs-bom,utf-8,cp1252' -- a text with "è" is read as Windows-1252
local client_id
vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  pattern = { '*_linea.txt', '*-.txt' },
  callback = function(args)
    vim.bo[args.buf].fileencoding = 'cp1252' -- and written as Windows-1252
    vim.bo[args.buf].fileformat = 'dos'
    if not (client_id and vim.lsp.get_client_by_id(client_id)) then
      client_id = vim.lsp.start_client({ name = 'scenario-tool', cmd = { 'scenario-tool', 'lsp' },
                                         root_dir = vim.fn.fnamemodify(args.file, ':p:h') })
    end
    vim.lsp.buf_attach_client(args.buf, client_id)
  end,
})
