-- Scenario texts in Neovim 0.10 and later: Windows-1252 with CR LF, and scenario-tool lsp.
vim.opt.fileencodings = 'ucs-bom,utf-8,cp1252' -- a text with "è" is read as Windows-1252
vim.filetype.add({ pattern = { ['.*_linea%.txt'] = 'scenario', ['.*%-%.txt'] = 'scenario' } })
vim.api.nvim_create_autocmd('FileType', {
  pattern = 'scenario',
  callback = function(args)
    vim.bo[args.buf].fileencoding = 'cp1252' -- and written as Windows-1252
    vim.bo[args.buf].fileformat = 'dos'
    vim.lsp.start({ name = 'scenario-tool', cmd = { 'scenario-tool', 'lsp' },
                    root_dir = vim.fs.dirname(args.file) })
  end,
})
